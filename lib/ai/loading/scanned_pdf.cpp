/*
 * Renders the first pages of a PDF to pictures and has each one recognised. A Scan collects one
 * block per page, in page order, and remembers which method last worked. It is created outside the
 * attempt in read_scanned_pdf, so when read throws, salvage can still use the blocks gathered
 * until then. PNG data comes back from the rendering readings in memory; this side writes it to a
 * temporary file, passes the path to recognize_page and removes the file afterwards.
 */
#include "loading/scanned_pdf.h"

#include "apart/reading.h"
#include "core/log.h"
#include "loading/page_recognition.h"
#include "loading/pdf_renderer.h"
#include "support/clock.h"
#include "support/error.h"

namespace ai {
namespace {

constexpr double kReleaseSeconds = 0.1;

void remove_page_image(const Text& image_path) {
  if (!path::exists(image_path)) return;
  const auto remove = [&] {
    // Windows refuses to delete a file that a recogniser has not yet let go of.
    collect_garbage();
    // The wait comes before every removal, so a scan of three pages spends at least 0.3 seconds
    // here.
    sleep_for(kReleaseSeconds);
    path::remove(image_path);
    log::debug("成功删除临时文件: {}", image_path);
  };
  // A failed removal is only logged, so it does not cost the page its text.
  attempt(remove, [&](const Error& error) {
    if (error.is(PyExc_PermissionError)) {
      log::warning("无法删除临时文件 {}，可能被其他进程占用", image_path);
    } else {
      log::warning("清理临时文件失败: {}", error);
    }
  });
}

// The message is searched, not the type, so an error of another class that merely quotes the
// system's words also counts.
bool names_permission_problem(const Error& error) {
  return error.text().lower().contains_any(
      {"permission denied", "access is denied", "operation not permitted"});
}

void log_permission_advice() {
  log::warning("检测到文件权限问题，可能是临时文件清理时的权限限制");
  log::info("建议解决方案:");
  log::info("• 确保程序有足够的文件操作权限");
  log::info("• 关闭可能占用临时文件的其他程序");
  log::info("• 重新运行程序");
}

Int rendered_page_count(const Text& path) {
  Int count = 0;
  PdfRenderer::run(import_module("pymupdf"), path,
                   [&](PdfRenderer& renderer) { count = renderer.page_count(); });
  return count;
}

// The document is opened and closed for each page; the bytes are copied out through the captured
// variable because run returns nothing.
py::bytes rendered_page(const Text& path, Int index) {
  py::bytes png;
  PdfRenderer::run(import_module("pymupdf"), path, [&](PdfRenderer& renderer) {
    renderer.render(index);
    png = renderer.png();
  });
  return png;
}

// Each page is rendered in a reading of its own, into memory.
const apart::Reading kRenderedPageCount{"pdf-render-count", rendered_page_count};
const apart::Reading kRenderedPage{"pdf-render-page", rendered_page};

// One pass over a scan's first pages.
class Scan {
 public:
  explicit Scan(const Source& source) : source_(source) {}

  std::optional<Text> read() {
    import_module("pymupdf");  // Its absence has a message of its own.
    log::info("使用PyMuPDF将PDF转换为图片进行OCR识别: {}", source_.path);
    const Int pages = std::min(kRenderedPageCount(source_.path), kMaxScannedPages);
    for (Int number = 1; number <= pages; ++number) add_page(number);
    // One page with text is enough: the result then also contains the notes of the pages that
    // failed.
    if (successful_method_) return result(*successful_method_);
    log::error("使用PyMuPDF处理PDF后所有页面都未能识别出文本");
    return std::nullopt;
  }

  // After `read` has failed. Only a permission problem leaves the pages read so far worth having.
  std::optional<Text> salvage(const Error& error) const {
    if (error.is(PyExc_ImportError)) {
      log::warning("PyMuPDF库未安装，无法处理图片型PDF。请运行: pip install PyMuPDF");
      log::info("PyMuPDF是pdf2image+poppler的更好替代方案");
      return std::nullopt;
    }
    log::error("使用PyMuPDF处理PDF失败: {}", error);
    if (!names_permission_problem(error)) return std::nullopt;
    log_permission_advice();
    // Blocks may exist and still hold only failure notes, so the test is for a successful method
    // rather than for blocks.
    if (!successful_method_) return std::nullopt;
    return result(last_method_ + " (忽略清理错误)");
  }

 private:
  void add_page(Int number) {
    log::info("正在处理PDF第{}页...", number);
    // Rendering stands outside the attempt below: its error ends the whole scan and reaches
    // salvage, while an error in recognition only becomes this page's block. If page 2 fails to
    // render with "Permission denied" after page 1 was read, salvage returns page 1.
    const py::bytes png = kRenderedPage(source_.path, number - 1);
    // Declared outside read_page so that the cleanup sees the path even when writing or
    // recognition throws.
    PageImage page{.number = number, .path = {}};
    const auto read_page = [&] {
      page.path = path::temporary("pdf_page_", ".png");
      // PyMuPDF would replace the file, and with it the file's mode.
      path::write_bytes(page.path, png);
      return text_of(page);
    };
    const auto note_error = [&](const Error& error) {
      log::error("处理PDF第{}页时出错: {}", number, error);
      return fmt("[处理页面时出错: {}]", error);
    };
    const Text body = finally([&] { return attempt(read_page, note_error); },
                              [&] { remove_page_image(page.path); });
    blocks_.push_back(fmt("--- PDF第{}页 ---\n{}", number, body));
  }

  Text text_of(const PageImage& page) {
    // Reset first, so that if recognize_page throws, the method of the previous page is not left
    // standing for this one.
    last_method_ = kUnknownMethod;
    const Recognition found = recognize_page(source_, page);
    last_method_ = found.method;
    if (found.text.is_blank()) {
      log::warning("PDF第{}页未能识别出任何文本", page.number);
      return "[无法识别文本内容]";
    }
    successful_method_ = found.method;
    return found.text.strip();
  }

  Text result(const Text& method) const {
    // Headings and failure notes count towards max_chars too, and the cut falls on the last blocks
    // first.
    Text text = source_.within_budget(Text("\n\n").join(blocks_));
    source_.log_completion("PDF", "PyMuPDF+" + method, text);
    return text;
  }

  const Source& source_;
  std::vector<Text> blocks_;  // One for each rendered page.
  Text last_method_;
  std::optional<Text> successful_method_;  // Of the last page that yielded text.
};

}  // namespace

std::optional<Text> read_scanned_pdf(const Source& source) {
  Scan scan(source);
  return attempt([&] { return scan.read(); },
                 [&](const Error& error) { return scan.salvage(error); });
}

}  // namespace ai
