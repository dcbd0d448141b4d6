/*
 * Builds the answer given when no reader got text from an Office file: an Extraction whose text
 * tells the user what to install or convert. The functions share one helper that sets the method
 * label, and all but the PPT one return fixed text without touching a file. extract_xlsx and
 * extract_xls end with theirs, so a workbook that every reader failed on still yields a non-empty
 * result.
 */
#include "extract/advice.h"

#include "support/format.h"
#include "support/paths.h"

namespace ai::advice {
namespace {

// The label stands where a reader's name such as "pandas" would, and so marks the text as advice
// rather than the document's content.
Extraction advise(const Text& text) { return {text, "处理建议"}; }

}  // namespace

Extraction for_doc() {
  return advise(
      "DOC文件处理建议:\n"
      "1. 安装 docx2txt: pip install docx2txt\n"
      "2. Windows用户可安装pywin32: pip install pywin32 (需要Office)\n"
      "3. 或将DOC文件另存为DOCX格式以获得更好支持");
}

Extraction for_xlsx() {
  return advise(
      "XLSX文件处理建议:\n"
      "1. 推荐安装: pip install pandas (最佳Excel处理方案)\n"
      "2. 备用方案: pip install openpyxl\n"
      "3. Windows用户: pip install pywin32 (需要Excel)");
}

Extraction for_xls() {
  return advise(
      "XLS文件处理建议:\n"
      "1. 推荐安装: pip install pandas (自动处理新旧Excel格式)\n"
      "2. 专门方案: pip install xlrd (旧版Excel专用)\n"
      "3. Windows用户: pip install pywin32 (需要Excel)");
}

Extraction for_pptx() {
  return advise(
      "PPTX文件处理建议:\n"
      "1. 推荐安装: pip install python-pptx (标准PPTX处理库)\n"
      "2. Windows用户: pip install pywin32 (需要PowerPoint)\n"
      "3. 或将PPTX内容复制到文本文件中");
}

Extraction for_ppt(const Text& path) {
  constexpr double kKilobyte = 1024;
  // Divided as doubles to keep the fraction: 1536 bytes show as 1.5 KB.
  const double kilobytes = static_cast<double>(path::size(path)) / kKilobyte;
  return advise(
      fmt("【PPT 文件识别失败】\n\n"
          "文件: {}\n"
          "大小: {:.1f} KB\n\n"
          "【推荐解决方案】\n\n"
          "🌟 最佳方案（推荐）：\n"
          "1. 配置 Moonshot API - 无需 PowerPoint，自动识别 PPT 内容\n"
          "   - 在设置中填写 Moonshot API 密钥\n"
          "   - 支持所有版本的 PPT/PPTX 文件\n"
          "   - 识别准确率最高\n\n"
          "🔧 替代方案：\n"
          "1. 安装 Microsoft PowerPoint（Office 2007 或更高版本）\n"
          "   - 然后运行: pip install pywin32\n"
          "   \n"
          "2. 将 PPT 转换为 PPTX 格式\n"
          "   - 使用 PowerPoint 另存为 .pptx 格式\n"
          "   - 或使用在线转换工具\n"
          "   \n"
          "3. 将内容导出为文本\n"
          "   - 在 PowerPoint 中复制所有内容到文本文件\n\n"
          "【说明】\n"
          "此 PPT 文件可能是 Office 2003 格式（.ppt），处理较为困难。\n"
          "强烈推荐使用 Moonshot API 或转换为 PPTX 格式。",
          path::base_name(path), kilobytes));
}

}  // namespace ai::advice
