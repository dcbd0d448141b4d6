// What the model is shown in place of content that could not be read. All are patterns for fmt().
#pragma once

#include <string_view>

namespace ai::substitutes {

// Name, format.
inline constexpr std::string_view kOffice = R"(【Office文件】
文件名: {}
文件类型: {} 文件

由于无法提取文件内容，请根据文件名进行合理分类。
建议分类依据：
- 文件名中的关键词
- 文件类型（文档/表格/演示文稿）)";

// Name, width, height, format, colour mode.
inline constexpr std::string_view kImageFacts = R"(图片信息:
- 文件名: {}
- 尺寸: {}x{}像素
- 格式: {}
- 颜色模式: {})";

// Name.
inline constexpr std::string_view kImage = "这是一个图片文件: {}";

// Name.
inline constexpr std::string_view kVideoWithoutTool = R"(视频文件: {}
(需要安装ffmpeg才能进行内容分析)

请在个人设置中点击'视频处理插件'按钮下载安装ffmpeg)";

// Name, megabytes, error, the paragraph on the name's features, category.
inline constexpr std::string_view kVideoHint = R"(【视频文件智能分类】

文件名: {}
文件大小: {:.1f} MB

【分析说明】
由于视频内容提取失败（错误: {}），系统无法识别视频画面内容。
但系统已基于文件名和元数据进行了智能分析：

{}【推荐分类】{}

【重要提示】
请不要将此视频归类为"未分类项目"或"视频文件"等模糊分类。
建议根据上述推荐分类或文件名含义创建具体的分类。)";

// Name.
inline constexpr std::string_view kVideo = R"(【视频文件】
文件名: {}

由于技术原因无法分析视频内容，但请不要将其归类为"未分类项目"。
建议根据文件名创建合适的分类，如"个人记录"、"生活片段"等。)";

// Error.
inline constexpr std::string_view kHtml = "无法提取HTML内容: {}";

// Name, pages, the lines on size and times.
inline constexpr std::string_view kPdfFacts = R"(PDF文件基本信息:
文件名: {}
页数: {}
{}

🔧 无法提取内容，建议解决方案:
1. 确保PyMuPDF已安装: pip install PyMuPDF
2. 如果是加密PDF，请先解密
3. 检查PDF文件是否完整且未损坏
4. 尝试用其他PDF阅读器打开查看内容)";

// Error.
inline constexpr std::string_view kPdf = R"(无法提取PDF内容：{}

这可能是一个损坏的PDF文件或需要特殊工具处理的图片型PDF。

🔧 建议解决方案:
1. 检查PDF文件是否完整且未损坏
2. 安装PyMuPDF: pip install PyMuPDF (推荐，无需poppler)
3. 如果是加密PDF，请先解密
4. 尝试用其他PDF阅读器打开查看内容)";

// Name.
inline constexpr std::string_view kEbook = R"(电子书文件: {}
无法提取内容，请根据文件名进行分类。)";

}  // namespace ai::substitutes
