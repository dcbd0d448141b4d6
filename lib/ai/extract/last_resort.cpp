#include "extract/last_resort.h"

#include "support/paths.h"
#include "vision/moonshot.h"

namespace ai {
namespace {

constexpr Int kTooShort = 50;

Extraction placeholder(const Text& path, const char* format) {
  const Text name = path::base_name(path);
  log::info("📝 本地模型跳过 {} 文件内容提取: {}", format, name);
  return {
      fmt("这是一个 {} 文件: {}\n（本地模型无法读取老式 Office 文件内容，将使用文件名进行分类）",
          format, name),
      "本地模型跳过"};
}

Found recognize_remotely(const Text& path, const char* format, const ExtractOptions& options) {
  log::info("🌙 本地方法无法读取 {} 文件，尝试使用 Moonshot API: {}", format,
            path::base_name(path));
  const auto text = recognize_image_with_moonshot(path, options.moonshot_key, options.max_chars);
  if (!text || text->strip().size() <= kTooShort) {
    log::warning("⚠️ Moonshot API 返回内容为空或过短");
    return std::nullopt;
  }
  log::info("✅ Moonshot API 成功识别 {} 文件，内容长度: {} 字符", format, text->size());
  return Extraction{text->first(options.max_chars), "Moonshot API"};
}

}  // namespace

Found placeholder_or_remote_text(const Text& path, const char* format,
                                 const ExtractOptions& options) {
  if (options.is_local) return placeholder(path, format);
  if (options.moonshot_key.is_blank()) return std::nullopt;
  return attempt([&] { return recognize_remotely(path, format, options); },
                 [&](const Error& error) {
                   log::error("❌ Moonshot API 识别 {} 文件失败: {}", format, error);
                 });
}

}  // namespace ai
