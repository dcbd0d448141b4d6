#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "loading/ocr_optimizer.h"
#include "loading/readers.h"
#include "loading/substitutes.h"
#include "support/error.h"
#include "vision/image_file.h"

namespace ai {
namespace {

constexpr Int kLoggedLength = 1000;

void log_recognition(const Source& source, const Recognition& found) {
  const Text rule = "============================================================";
  log::info("✅ OCR优化器识别成功: {}", found.method);
  log::info.write(rule);
  log::info("📷 [图片识别结果] 文件={}", path::base_name(source.path));
  log::info("📷 [识别方式] {}", found.method);
  log::info("📷 [识别内容长度] {} 字符", found.text.size());
  log::info("📷 [识别内容全文] {}{}", found.text.first(kLoggedLength),
            found.text.size() > kLoggedLength ? "...(截断)" : "");
  log::info.write(rule);
}

// The text that the host's optimizer reads, if any. Its answer is left in `found`, where it
// outlives a failure to log it.
std::optional<Text> recognize(const Source& source, Recognition& found) {
  const auto optimizer = catching(PyExc_ImportError, OcrOptimizer::load, [](const Error& error) {
    log::warning("⚠️ OCR优化器导入失败: {}，将使用降级方案", error);
  });
  if (!optimizer) return std::nullopt;
  found = optimizer->read(source, source.path, source.options.max_chars,
                          py::dict("doubao_info"_a = source.options.doubao_info));
  if (found.text.is_blank()) {
    log::warning("⚠️ OCR优化器未能识别图片，将使用降级方案");
    return std::nullopt;
  }
  log_recognition(source, found);
  return found.text;
}

// Width, height, format and colour mode, from the picture's header: no pixel is decoded, so the
// lock is held briefly.
py::tuple read_facts(const Text& image_path) {
  const LockGuard guard(globals::kPilLock.get());
  return with_image(image_path, [](const py::object& image) {
    const auto [width, height] = unpack<2>(image.attr("size"));
    return py::make_tuple(width, height, image.attr("format"), image.attr("mode"));
  });
}

const apart::Reading kImageFacts{"image-facts", read_facts};

Text image_facts(const Source& source) {
  const auto [width, height, format, mode] = unpack<4>(kImageFacts(source.path));
  return fmt(substitutes::kImageFacts, source.name(), width, height, format, mode);
}

Recognition describe(const Source& source) {
  return attempt([&] { return Recognition{image_facts(source), "基本图片信息提取"}; },
                 [&](const Error& error) {
                   log::error("提取图片基本信息也失败: {}", error);
                   return Recognition{fmt(substitutes::kImage, source.name()), "默认描述"};
                 });
}

}  // namespace

Text read_image(const Source& source) {
  log::info("开始处理图片文件: {}", source.path);
  Recognition found;
  const auto report = [](const Error& error) {
    log::error("❌ OCR优化器调用失败: {}，将使用降级方案", error);
  };
  if (auto text = attempt([&] { return recognize(source, found); }, report)) return *text;

  if (found.text.is_blank()) found = describe(source);
  Text text = source.within_budget(found.text);
  source.log_completion("图片", found.method, text);
  return text;
}

}  // namespace ai
