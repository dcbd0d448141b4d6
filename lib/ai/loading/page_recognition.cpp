/*
 * Recognises the text on one page picture by asking up to three recognisers in turn: the
 * optimizer, the multimodal service and Moonshot. They share found_, which starts blank, and the
 * chain stops as soon as it holds text that is not blank. The two remote steps run under attempt,
 * so an error in one is logged and the next still gets its turn.
 */
#include "loading/page_recognition.h"

#include <cmath>

#include "core/host.h"
#include "core/log.h"
#include "support/error.h"
#include "vision/moonshot.h"

namespace ai {
namespace {

constexpr Int kScantLength = 10;  // A remote service's text must be longer to count.
constexpr const char* kMultimodalPrompt = "请详细识别这张图片中的所有文字内容，包括中文和英文。";

bool is_substantial(const std::optional<Text>& text) {
  return text && text->strip().size() > kScantLength;
}

// The recognisers of one page. Each replaces the result when its own is to be taken.
class PageReader {
 public:
  PageReader(const Source& source, const PageImage& page) : source_(source), page_(page) {}

  Recognition read() {
    // Only a missing optimizer is absorbed here; another error leaves read at once, and the remote
    // services are not asked.
    catching(
        PyExc_ImportError, [&] { ask_optimizer(); },
        [&](const Error&) { log::warning("OCR优化器不可用，PDF第{}页跳过OCR", page_.number); });
    // An empty api_key ends the chain even when a Moonshot key is set.
    if (has_read() || source_.options.is_local || source_.options.api_key.empty()) return found_;

    attempt([&] { ask_multimodal_service(); },
            [&](const Error& error) { log_multimodal_failure(error); });
    if (has_read()) return found_;

    attempt([&] { ask_moonshot(); },
            [&](const Error& error) {
              log::error("❌ PDF第{}页使用Moonshot API失败: {}", page_.number, error);
            });
    return found_;
  }

 private:
  bool has_read() const { return !found_.text.is_blank(); }

  // The division is done in floating point and rounded down: a max_chars of 10000 over 3 pages
  // gives 3333 for each.
  Int budget() const {
    return static_cast<Int>(
        std::floor(static_cast<double>(source_.options.max_chars) / kMaxScannedPages));
  }

  void ask_optimizer() {
    // The result is stored even when its text is blank, so the method that read finally returns
    // may be the optimizer's although nothing was recognised. Its text need only be not blank; the
    // minimum of kScantLength applies to the remote services.
    found_ = OcrOptimizer::load().read(source_, page_.path, budget());
    if (has_read()) {
      log::info("PDF第{}页识别成功: {}", page_.number, found_.method);
    } else {
      log::warning("PDF第{}页所有OCR方法均失败", page_.number);
    }
  }

  void ask_multimodal_service() {
    const py::object service = host::kMultimodalService.load();
    if (!truthy(service.attr("is_available")())) return;
    log::info("PDF第{}页尝试使用多模态AI", page_.number);
    const auto [success, content, cost, provider] = unpack<4>(service.attr("recognize_image_smart")(
        "image_path"_a = page_.path, "prompt"_a = kMultimodalPrompt));
    // A rejected answer leaves found_ untouched, so has_read stays false and Moonshot is asked
    // next. A stripped text of 10 characters is rejected, one of 11 is taken.
    if (!truthy(success) || !is_substantial(Text::or_none(content))) {
      log::info("PDF第{}页多模态AI识别失败或结果为空", page_.number);
      return;
    }
    found_ = {.text = content, .method = fmt("多模态AI ({})", provider)};
    log::info("PDF第{}页使用多模态AI识别成功，成本: ${:.4f}", page_.number, cost);
  }

  void log_multimodal_failure(const Error& error) const {
    if (error.is(PyExc_ImportError)) {
      log::info("PDF第{}页多模态AI服务未配置", page_.number);
    } else {
      log::warning("PDF第{}页多模态AI识别失败: {}", page_.number, error);
    }
  }

  void ask_moonshot() {
    log::info("PDF第{}页尝试使用Moonshot API作为备用", page_.number);
    log::info("🔑 使用Moonshot Key: 有");
    const auto text =
        recognize_image_with_moonshot(page_.path, source_.recognition_key(), budget());
    if (!is_substantial(text)) {
      log::warning("⚠️ PDF第{}页Moonshot API返回内容为空或过短", page_.number);
      return;
    }
    found_ = {.text = *text, .method = "Moonshot API (备用方案)"};
    log::info("✅ PDF第{}页使用Moonshot API识别成功，内容长度: {} 字符", page_.number,
              text->size());
  }

  // Both are references, so the reader must not outlive the call of recognize_page that creates
  // it.
  const Source& source_;
  const PageImage& page_;
  Recognition found_{.text = {}, .method = kUnknownMethod};
};

}  // namespace

Recognition recognize_page(const Source& source, const PageImage& page) {
  return PageReader(source, page).read();
}

}  // namespace ai
