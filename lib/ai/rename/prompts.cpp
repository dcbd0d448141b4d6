/*
 * Holds the wording sent to a model that is asked for a file name, each text first in Chinese,
 * then in English. Rules go into the system part and a request carries what is known of the file;
 * for a user's own rules the system part is put together from a head, those rules, a date note if
 * there is a date, and a tail. The names in braces must match the fields that request.cpp fills
 * in, in both languages.
 */
#include "rename/prompts.h"

namespace ai::prompts {

// Used for files that are not images when the user has given no rules. The ban on dots matters
// because before_full_stop cuts the answer: "v1.2-notes" would end up as "v1". A reply of "No
// change" costs a second request, hence rule 6. The length asked for here is a wish; the limit
// that the code enforces is kLongestName.
constexpr Bilingual kDocumentNamingRules{
    R"(你是专业的文件命名专家。根据文档内容生成简洁、描述性的文件名。

【文档重要规则】：
1. 只返回文件名主体，绝对不要包含扩展名
2. 不要包含任何点号（.）
3. 文件名长度：5-25个字符
4. 使用中文，避免特殊字符
5. 基于文档的主要主题或用途命名
6. 必须生成新文件名，绝对不要返回"无需更改"
7. 让文件名专业且具有描述性

【文档正确示例】：
- "季度财务报告" ✅
- "项目提案-市场营销" ✅
- "员工手册-2024" ✅

只返回纯文件名，不要任何解释，不要引号，不要扩展名，不要点号。必须基于文档内容生成一个新的、有意义的文件名。)",
    R"(You are a professional file naming expert. Your task is to generate a concise, descriptive filename based on the document content.

【Critical Rules for Documents】:
1. MUST return only the filename without extension
2. NEVER include any dots (.)
3. Filename length: 5-25 characters
4. Use English words, avoid special characters
5. Focus on document's main topic or purpose
6. ALWAYS generate a new filename, NEVER return "No change"
7. Make it professional and descriptive

【Examples for Documents】:
- "quarterly-financial-report" ✅
- "project-proposal-marketing" ✅
- "employee-handbook-2024" ✅

Only return the pure filename, no explanations, no quotes, no extensions, no dots. Must generate a new, meaningful filename based on document content.)"};

// The stem has already lost its copy suffix, so the model sees "报告" for a file called "报告(1)".
constexpr Bilingual kDocumentNamingRequest{
    R"(原始文件名：{stem}

分析这个文档内容并生成描述性文件名：

{content}

生成一个专业的文件名，概括这个文档的主要主题和用途。)",
    R"(Original filename: {stem}

Analyze this document content and generate a descriptive filename:

{content}

Generate a professional filename that captures the main topic and purpose of this document.)"};

// Chosen by the kind of the file's extension, and only when there are no user rules. A "文件名："
// prefix that comes back in spite of the ban is taken off later by without_name_labels.
constexpr Bilingual kImageNamingRules{
    R"(根据图片内容生成中文文件名。

规则：直接输出文件名（5-25字），不要"文件名："前缀、不要扩展名、不要解释。

命名方法：
- 截图类 → 软件名+功能（如：PyQt界面演示、微信聊天记录、VSCode代码编辑）
- 教程类 → 主题+类型（如：Python教程截图、Excel使用说明、软件安装指南）
- 产品类 → 品牌+产品（如：iPhone15宣传图、华为手机广告）
- 文档类 → 文档主题（如：合同首页、发票扫描件、证书照片）
- 照片类 → 场景描述（如：办公室工作照、海边日落风景）
- 图表类 → 数据主题（如：月度销售统计、用户增长趋势）

示例输出：
PyQt跨平台GUI工具介绍
文件整理功能说明截图
微信支付配置界面

直接输出文件名：)",
    R"(Generate a descriptive English filename based on image content.

Rules: Output ONLY the filename (5-25 chars), NO "Filename:" prefix, NO extension, NO explanation.

Naming method:
- Screenshot → app+feature (e.g., PyQt-GUI-Demo, VSCode-Settings, Chrome-DevTools)
- Tutorial → topic+type (e.g., Python-Tutorial, Excel-Guide, Install-Instructions)
- Product → brand+item (e.g., iPhone15-Promo, Huawei-Phone-Ad)
- Document → doc-theme (e.g., Contract-Page1, Invoice-Scan, Certificate-Photo)
- Photo → scene-desc (e.g., Office-Meeting, Beach-Sunset, Team-Photo)
- Chart → data-topic (e.g., Monthly-Sales, User-Growth-Trend)

Example outputs:
PyQt-CrossPlatform-GUI-Intro
File-Organizer-Feature-Demo
WeChat-Payment-Settings

Output filename directly:)"};

// The content is the text that the loader got from the picture; the picture itself is not part of
// this request.
constexpr Bilingual kImageNamingRequest{
    R"(原文件名：{stem}
识别内容：{content}

根据识别内容，直接输出一个描述性的中文文件名（5-25字）：)",
    R"(Original: {stem}
Content: {content}

Based on the content, output a descriptive filename (5-25 chars):)"};

// Must end in a line break, since the user's rules are appended directly to it.
constexpr Bilingual kCustomNamingHead{
    R"(你是文件重命名助手。你唯一的任务是严格按照用户的命名规则生成新文件名。

【用户的命名规则 - 绝对优先】
)",
    R"(You are a file renaming assistant. Your ONLY task is to follow the user's naming rules exactly.

【User's Naming Rules - ABSOLUTE PRIORITY】
)"};

// Added only when the stem holds a date. fields_of sets the three fields under the same condition,
// so the two checks must stay alike or a placeholder would have no value. It opens with a line
// break, which together with the one that prompt_for puts after the user's rules leaves an empty
// line between them.
constexpr Bilingual kCustomNamingDateNote{
    R"(
🚨 重要：已检测到原文件名中的日期 🚨
我已经从原文件名中为你提取了日期：
  → 日期：{date}
  → 格式：{date_format}
  → 剩余文本：{remaining_text}

你必须使用这个精确的日期：{date}
不要忽略这个日期。不要从文档内容中提取日期。
如果用户要求"保留/保持日期"，你必须使用：{date}
)",
    R"(
🚨 CRITICAL: DATE DETECTED IN ORIGINAL FILENAME 🚨
I have already extracted the date from the original filename for you:
  → Date: {date}
  → Format: {date_format}
  → Remaining text: {remaining_text}

YOU MUST USE THIS EXACT DATE: {date}
Do NOT ignore this date. Do NOT extract date from content.
If the user asks to "keep/preserve/retain date", you MUST use: {date}
)"};

// Follows the user's rules and the date note, so the demands on the form of the answer are the
// last thing in the system part. It begins with a line break to stand apart from either of them.
constexpr Bilingual kCustomNamingTail{
    R"(
【执行方法】
1. 仔细阅读原始文件名和文档内容
2. 从文档内容中提取用户规则所需的全部信息（日期、姓名、作者、分类号、标题、书名、ISBN等）
3. 按照用户指定的格式精确组合
4. 如果用户提到特定字段（如"作者"、"书名"、"中图分类号"、"出版社"），你必须从文档内容中找到并提取
5. 如果某个必要字段在内容中找不到，使用合理的替代或跳过

【技术规则】
- 只返回文件名主体（不要扩展名如.pdf、不要点号、不要引号）
- 不要包含非法字符：/ \ : * ? " < > |
- 文件名长度不限 - 包含用户要求的所有信息
- 绝不返回"无需更改"或原始文件名

只输出新文件名，不要任何其他文字。)",
    R"(
【How to Execute】
1. Read the original filename and document content carefully
2. Extract ALL information that the user's rules require (dates, names, authors, classification numbers, titles, etc.)
3. Combine them in the EXACT format the user specified
4. If user mentions specific fields (e.g. "author", "title", "ISBN", "classification number"), you MUST find and extract these from the document content
5. If a required field cannot be found, use a reasonable placeholder or skip it

【Technical Rules】
- Return ONLY the filename (no extension like .pdf, no dots, no quotes)
- No invalid characters: / \ : * ? " < > |
- Filename length is UNLIMITED - include all information the user requires
- NEVER return "No change" or the original filename

Output ONLY the new filename, nothing else.)"};

// The rules it refers to as "above" are in the system part, between head and tail. The original
// file name is offered as a source of its own, because user rules may ask to keep a date or a
// prefix from it.
constexpr Bilingual kCustomNamingRequest{
    R"(📁 原始文件名（请仔细分析）：
{stem}

📄 文档内容：
{content}

🎯 你的任务：
根据上述用户的自定义命名规则，生成新文件名，步骤如下：
1. 从原始文件名中提取需要的部分（日期、前缀等）
2. 从文档内容中提取信息（企业名称、项目名称等）
3. 按照用户指定的格式组合它们

只返回新文件名（不要扩展名、不要解释）。)",
    R"(📁 ORIGINAL FILENAME (analyze carefully):
{stem}

📄 DOCUMENT CONTENT:
{content}

🎯 YOUR TASK:
Based on the user's custom naming rules above, generate the new filename by:
1. Extracting required parts from the ORIGINAL FILENAME (dates, prefixes, etc.)
2. Extracting information from DOCUMENT CONTENT (company names, project names, etc.)
3. Combining them according to the user's specified format

Return only the new filename (no extension, no explanation).)"};

// For the second request, after an answer that wanted no change. It teaches by input and output
// pairs and does not mention the possibility of leaving a name as it is.
constexpr Bilingual kForcedNamingRules{
    R"(生成中文文件名（5-20字）。只输出文件名本身。

示例输入输出：
输入：软件界面截图，显示PyQt窗口
输出：PyQt软件界面截图

输入：华为手机产品广告图
输出：华为手机广告图

输入：团队在会议室开会
输出：团队会议照片)",
    R"(Generate filename (5-20 chars). Output ONLY the filename itself.

Example input/output:
Input: Software screenshot showing PyQt window
Output: PyQt-Software-Screenshot

Input: Huawei phone product advertisement
Output: Huawei-Phone-Ad

Input: Team meeting in conference room
Output: Team-Meeting-Photo)"};

// Repeats the labels of the examples in the rules, so that the name is what comes next. The stem
// is absent: insist fills in the content alone, and a further placeholder would need a field
// there.
constexpr Bilingual kForcedNamingRequest{
    R"(输入：{content}
输出：)",
    R"(Input: {content}
Output:)"};

}  // namespace ai::prompts
