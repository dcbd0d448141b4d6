/*
 * Extracts text from a PDF in three stages: the text layer, then recognition of rendered pages,
 * then a substitute with the file's facts or the error. read_pdf moves on only when a stage
 * returns nothing. The PdfReader work goes through the two readings kTextLayer and kPageCount,
 * each of which opens the file anew, so no open document is shared between stages.
 */
#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "loading/metadata.h"
#include "loading/readers.h"
#include "loading/scanned_pdf.h"
#include "loading/substitutes.h"
#include "support/error.h"

namespace ai {
namespace {

constexpr Int kMaxPages = 5;
constexpr Int kScantLength = 50;  // A text layer must be longer to count.

// `body(pages)` for the pages of the file at `path`, read whole from the file that was opened, as
// the reader reads a file that it is given by its path.
template <class Body>
auto with_pages(const Text& path, Body&& body) {
  const py::object content = import_from("io", "BytesIO")(path::read_bytes(path));
  return body(globals::kPdfReaderPackage.get().attr("PdfReader")(content).attr("pages"));
}

Text text_of_first_pages(const Text& path, Int max_chars) {
  return with_pages(path, [&](const py::object& pages) {
    const Int total = length(pages);
    const Int to_read = std::min(total, kMaxPages);
    log::info("📖 PDF共 {} 页，读取前 {} 页", total, to_read);
    Text text;
    for (Int index = 0; index < to_read; ++index) {
      const auto page_text = Text::or_none(pages[py::int_(index)].attr("extract_text")());
      if (has_text(page_text)) text += *page_text + "\n\n";
      // The test follows the append, so the text may overshoot: with max_chars 1000 and pages of
      // 600 characters, it holds 602 after the first page and 1204 after the second, where the
      // loop ends. read_text_layer cuts it to the budget.
      if (text.size() >= max_chars) break;
    }
    return text;
  });
}

Int page_count(const Text& path) {
  return with_pages(path, [](const py::object& pages) { return length(pages); });
}

const apart::Reading kTextLayer{"pdf-text", text_of_first_pages};
const apart::Reading kPageCount{"pdf-pages", page_count};

std::optional<Text> read_text_layer(const Source& source) {
  const auto read = [&]() -> std::optional<Text> {
    const Text layer = kTextLayer(source.path, source.options.max_chars);
    // The size is measured before the cut to the budget, so a small max_chars alone does not make
    // a PDF look scanned, provided the pages read hold enough text.
    if (const Int size = layer.strip().size(); size <= kScantLength) {
      log::warning("⚠️ PyPDF2提取的文本内容过少（{} 字符），这是一个图片型/扫描型PDF", size);
      return std::nullopt;
    }
    Text text = source.within_budget(layer);
    log::info("✅ PDF文件识别完成 - 识别方式: PyPDF2（本地提取，零token消耗）");
    log::info("📝 识别内容: {}", text.preview(kPreviewLength));
    return text;
  };
  // An error is logged and gives nothing, just as a scant layer does, so a file that PdfReader
  // cannot handle still gets a try at recognition.
  return attempt(read,
                 [](const Error& error) { log::error("使用PyPDF2处理PDF文件失败: {}", error); });
}

Text last_resort(const Source& source) {
  const auto facts = [&] {
    const Int pages = kPageCount(source.path);
    Text text = fmt(substitutes::kPdfFacts, source.name(), pages, size_and_times(source.path));
    log::info("PDF文件识别失败 - 文件路径: {}, 识别方式: 基本信息提取+安装指导", source.path);
    return text;
  };
  // Counting the pages opens the PDF again and may fail as the earlier stages did; then the
  // substitute carries the error in place of the facts.
  return attempt(facts, [&](const Error& error) {
    log::info("PDF文件识别失败 - 文件路径: {}, 识别方式: 最终失败+错误指导, 错误信息: {}",
              source.path, error);
    return fmt(substitutes::kPdf, error);
  });
}

}  // namespace

Text read_pdf(const Source& source) {
  log::info("📄 开始处理PDF文件: {}", source.path);
  if (auto text = read_text_layer(source)) return *text;
  if (auto text = read_scanned_pdf(source)) return *text;
  return last_resort(source);
}

}  // namespace ai
