/*
 * Reads an image twice with Tesseract, once as it is and once from an enhanced copy, and keeps the
 * reading with more text. recognize_image_with_basic_ocr has the copy made, passes both paths to
 * read_text and deletes the copy afterwards. Preprocessing and reading take the Pillow lock one
 * after the other, not nested, so no function here holds it while calling the other stage.
 */
#include "vision/ocr.h"

#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"
#include "vision/image_file.h"
#include "vision/preprocessing.h"

namespace ai {
namespace {

// Tesseract's way of asking for two languages at once; it needs the trained data of both.
constexpr const char* kLanguages = "chi_sim+eng";

struct Readings {
  Text original;
  Text enhanced;
};

// Tesseract is given the picture that Pillow read, not a path that it would open itself.
Text run_tesseract(const Text& file) {
  return with_image(file, [](const py::object& image) {
    return globals::kPytesseract.get().attr("image_to_string")(image, "lang"_a = kLanguages);
  });
}

// Both readings, in that order.
py::tuple tesseract_texts(const Text& original, const Text& enhanced) {
  // Covers both readings, as with_image requires the lock for each.
  const LockGuard lock(globals::kPilLock.get());
  const Text first = run_tesseract(original);
  return py::make_tuple(first, run_tesseract(enhanced));
}

const apart::Reading kTesseractTexts{"tesseract", tesseract_texts};

Readings read_both(const Text& original, const Text& enhanced) {
  // The tuple carries no names: its order has to match the one in tesseract_texts.
  const auto [first, second] = unpack<2>(kTesseractTexts(original, enhanced));
  return {.original = first, .enhanced = second};
}

// The longer one, not counting white space at the ends; the empty text when both are blank.
Text better_of(const Readings& readings) {
  const auto& [original, enhanced] = readings;
  // A tie goes to the original: 40 characters against 40 returns the original's text. An enhanced
  // text that wins here has at least one character that is not white space. The winner is returned
  // with its outer white space.
  if (enhanced.strip().size() > original.strip().size()) {
    log::info("增强版OCR识别效果更好，内容长度: {} 字符", enhanced.size());
    return enhanced;
  }
  if (!original.is_blank()) {
    log::info("原始OCR识别效果更好，内容长度: {} 字符", original.size());
    return original;
  }
  // Reached only when both are blank: the original was just found so, and the enhanced text was no
  // longer than it.
  log::info("OCR识别有限，内容长度: {} 字符", enhanced.size());
  log::info("OCR未提取到有效文本");
  return {};
}

Text read_text(const Text& original, const Text& enhanced) {
  if (!globals::kHasPytesseract.is_set()) {
    log::info("pytesseract 未安装，跳过基础OCR");
    return {};
  }
  return attempt([&] { return better_of(read_both(original, enhanced)); },
                 [](const Error& error) {
                   // The flag was set, yet the import can still fail when the module is first
                   // needed, so this case has its own message.
                   if (error.is(PyExc_ImportError)) {
                     log::warning("pytesseract 未安装，无法使用OCR");
                   } else {
                     log::warning("OCR识别失败: {}", error);
                   }
                   return Text();
                 });
}

// A copy that cannot be deleted is only logged, so the text already read is still returned.
void delete_copy(const Text& copy) {
  attempt(
      [&] {
        if (path::exists(copy)) path::remove(copy);
      },
      [](const Error& error) { log::warning("清理临时文件失败: {}", error); });
}

}  // namespace

Text recognize_image_with_basic_ocr(const Text& image_path, Int max_chars) {
  const auto recognize = [&] {
    log::info("🔍 [OCR识别-开始] 文件={}, max_chars={}", path::base_name(image_path), max_chars);
    log::info("使用增强版OCR方法处理图片");
    // Refused here as well as in the preprocessing, whose wrapper would turn the refusal into "use
    // the original" and go on. Here it ends the whole recognition.
    path::refuse_special_file(image_path);
    const Text enhanced = preprocess_image_for_ocr(image_path);
    return finally([&] { return read_text(image_path, enhanced).first(max_chars); },
                   [&] {
                     // When preprocessing failed, this is the user's own file.
                     if (enhanced != image_path) delete_copy(enhanced);
                   });
  };
  return attempt(recognize, [](const Error& error) {
    log::error("增强版OCR方法失败: {}", error);
    return Text();
  });
}

}  // namespace ai
