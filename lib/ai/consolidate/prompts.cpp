/*
 * Holds the fixed texts sent to the model for rating two category names and for aggregating a list
 * of them. The header must stay included: its extern declarations give these constexpr constants
 * external linkage, without which other files could not link to them.
 */
#include "consolidate/prompts.h"

namespace ai::prompts {

// read_similarity takes the first number of the reply, so the demand for a bare number from 0 to 1
// matters.
constexpr std::string_view kSimilarityRules =
    "你是一个专业的文档分类专家。请判断两个类别名称是否表示相似的概念，可以合并为同一类别。\n"
    "            \n"
    R"(只返回一个数字，表示相似度，范围从0到1：
- 1表示完全相同或极其相似，可以合并
- 0表示完全不同，无法合并
- 中间值表示部分相似

不要解释原因，只返回一个数字。)";

// The placeholders must match the keys that ask_for_similarity fills in, and the labels 类别1 and
// 类别2 must match kNameLabel, which removes them from a reply that repeats them.
constexpr std::string_view kSimilarityRequest = R"(类别1: {cat1}
类别2: {cat2}

这两个类别的相似度是多少？只返回一个0到1之间的小数。)";

// Chinese comes first, then English, as in Bilingual's fields.
constexpr Bilingual kAggregationHead{
    R"(
请分析以下文件分类列表，将它们聚合成更概括的主要类别。

当前分类列表：
)",
    R"(
Please analyze the following file classification list and aggregate them into broader main categories.

CRITICAL REQUIREMENT: All aggregated category names MUST be in English, regardless of the original category language.

Current classification list:
)",
};

// The plan runs from each new name to the list of old names it replaces. The JSON braces are
// literal, so this text must not pass through a prompt template, which would take them for
// placeholders.
constexpr Bilingual kAggregationTail{
    R"(

请按照以下要求进行聚合：
1. 将语义相似或相关的类别聚合到同一个主类别下
2. 为每个聚合后的主类别起一个概括性的名称
3. 类别名称要简洁明了，能够概括其下所有子类别的特征

请以JSON格式返回聚合方案，格式如下：
{
    "aggregation_plan": {
        "概括类别名1": ["原类别1", "原类别2", ...],
        "概括类别名2": ["原类别3", "原类别4", ...],
        ...
    }
}

只返回JSON，不要其他解释。
)",
    R"(

Please aggregate according to the following requirements:
1. Aggregate semantically similar or related categories under the same main category
2. Give each aggregated main category a comprehensive name IN ENGLISH ONLY
3. Category names should be concise and clear, able to summarize the characteristics of all subcategories
4. Even if original categories are in Chinese (like "简历", "教育"), use English names (like "Resume", "Education")

Please return the aggregation plan in JSON format as follows:
{
    "aggregation_plan": {
        "Resume": ["简历", "个人简历", ...],
        "Education": ["教育行业简历", "教育文档", ...],
        ...
    }
}

Only return JSON with English category names, no other explanations.
)",
};

}  // namespace ai::prompts
