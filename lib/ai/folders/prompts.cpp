/*
 * Holds the wording sent to the model, Chinese first and English second in each pair. The
 * classifier joins the pieces by plain concatenation, so line breaks, colons and quotes here are
 * all that separates them.
 */
#include "folders/prompts.h"

namespace ai::prompts {

// The fields asked for here are those that the reply reader looks for, as JSON keys or, ignoring
// case, as labels in plain lines. Rename one here and its value may be missed there.
constexpr Bilingual kFolderRules{
    R"(你是一个专业的文件夹分类助手。请根据文件夹名称对其进行合理的分类。

任务要求：
1. 主要分类(category)：提供一个概括性的主要类别，如"技术文档"、"办公文件"、"媒体资料"等
2. 详细子类别(subcategory)：提供一个更具体的子类别，应该与文件夹名称紧密相关
3. 置信度(confidence)：评估分类的准确性，范围0-1

分类原则：
- 根据文件夹名称的含义进行分类
- 考虑文件夹的层级结构和上下文
- 主要分类应该具有概括性，便于归档管理
- 子类别应该与文件夹名称高度匹配
- 避免创建过于具体或过于宽泛的分类)",
    R"(You are a professional folder classification assistant. Please classify folders reasonably based on their names.

Task Requirements:
1. Main category: Provide a general main category, such as "Technical Documents", "Office Files", "Media Materials", etc.
2. Detailed subcategory: Provide a more specific subcategory that should be closely related to the folder name
3. Confidence: Evaluate the accuracy of classification, range 0-1

Classification Principles:
- Classify based on the meaning of folder names
- Consider the hierarchical structure and context of folders
- Main categories should be general and convenient for archival management
- Subcategories should highly match the folder names
- Avoid creating overly specific or overly broad classifications)"};

// The enabled switches follow, joined by commas: "reference dimensions: date, size".
constexpr Bilingual kFolderReferenceLabel{"\n\n特别注意以下参考维度：",
                                          "\n\nSpecial attention to reference dimensions: "};

constexpr Bilingual kFolderCustomLabel{"\n\n用户自定义要求：", "\n\nUser custom requirements: "};

constexpr Bilingual kFolderNameLabel{"\n\n请对以下文件夹进行分类：\n文件夹名称：",
                                     "\n\nPlease classify the following folder:\nFolder name: "};

constexpr Bilingual kFolderPathLabel{"\n文件夹路径：", "\nFolder path: "};

// Ends in an opening quote that the tail closes: "Please classify the folder 'Taxes' and provide
// results in JSON format."
constexpr Bilingual kFolderRequestHead{"请对文件夹 '", "Please classify the folder '"};

constexpr Bilingual kFolderRequestTail{"' 进行分类，并提供JSON格式的结果。",
                                       "' and provide results in JSON format."};

}  // namespace ai::prompts
