// PowerPoint presentations of both generations: the texts of the first slides, under their numbers.
#include "core/globals.h"
#include "extract/advice.h"
#include "extract/last_resort.h"
#include "extract/office_session.h"
#include "extract/raw_scan.h"
#include "extract/table_row.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr Int kMaxSlides = 20;
constexpr Int kMaxSlidesOfLargeFile = 10;
constexpr double kLargeFileMegabytes = 100;
constexpr double kKilobyte = 1024;
constexpr double kMegabyte = 1024 * kKilobyte;

// The texts of one slide, trimmed, without the blank ones.
class SlideTexts {
 public:
  void add(const Text& text) {
    if (!text.is_blank()) texts_.push_back(text.strip());
  }

  // A slide without text gets no block.
  void add_block_to(Blocks& slides, Int number) const {
    if (!texts_.empty()) slides.add(fmt("幻灯片 {}:\n{}", number, Text("\n").join(texts_)));
  }

 private:
  std::vector<Text> texts_;
};

// Like find_attribute, but any error means that the shape lacks the property: a chart, asked for
// its table, raises ValueError.
std::optional<py::object> readable_attribute(py::handle shape, const char* name) {
  return best_effort([&] { return find_attribute(shape, name); });
}

Found report(const Blocks& slides, const char* method, const char* format, Int max_chars) {
  Found found = slides.found_by(method, max_chars);
  if (found) log::info("✅ {} 成功提取 {} 内容，共 {} 页", method, format, slides.count());
  return found;
}

SlideTexts texts_and_tables(py::handle slide) {
  SlideTexts found;
  for (const py::handle shape : slide.attr("shapes")) {
    if (const auto text = readable_attribute(shape, "text")) found.add(*text);
    if (const auto table = readable_attribute(shape, "table")) {
      for (const py::handle row : table->attr("rows")) found.add(table_row_line(row));
    }
  }
  return found;
}

Found python_pptx_text(const Text& path, Int max_chars) {
  const double megabytes = static_cast<double>(path::size(path)) / kMegabyte;
  // Given the file that was opened, not the path, which may by now lead to a pipe. The library
  // reads all of the package that it needs as it opens it.
  const py::object presentation =
      with(path::open_binary(path), globals::kPptx.get().attr("Presentation"));
  const py::object all = presentation.attr("slides");
  const Int total = length(all);
  const Int count =
      std::min(total, megabytes > kLargeFileMegabytes ? kMaxSlidesOfLargeFile : kMaxSlides);
  log::info("📊 PPTX 共 {} 页 ({:.0f}MB)，准备提取前 {} 页", total, megabytes, count);

  Blocks slides;
  Int number = 0;
  for (const py::object& slide : first_elements(all, count)) {
    if (slides.characters() >= max_chars) break;
    texts_and_tables(slide).add_block_to(slides, ++number);
  }
  return report(slides, "python-pptx", "PPTX", max_chars);
}

const apart::Reading kPythonPptxText{"python-pptx", python_pptx_text};

Found read_with_python_pptx(const Text& path, Int max_chars) {
  return try_method("python-pptx处理失败: {}", [&] { return kPythonPptxText(path, max_chars); });
}

// find_attribute or readable_attribute: which errors mean no more than "this shape has no frame".
using FindFrame = std::optional<py::object> (*)(py::handle shape, const char* name);

SlideTexts frame_texts(const py::object& slide, FindFrame find_frame) {
  SlideTexts found;
  for (const py::handle shape : slide.attr("Shapes")) {
    const auto frame = find_frame(shape, "TextFrame");
    if (frame && truthy(frame->attr("HasText"))) found.add(frame->attr("TextRange").attr("Text"));
  }
  return found;
}

Int slide_count(const py::object& presentation) {
  return to_int(presentation.attr("Slides").attr("Count"));
}

// A slide that fails is left out whole.
Blocks read_slides(const py::object& presentation, Int count, FindFrame find_frame) {
  Blocks slides;
  for (Int number = 1; number <= count; ++number) {
    attempt(
        [&] {
          frame_texts(presentation.attr("Slides")(number), find_frame).add_block_to(slides, number);
        },
        [&](const Error& error) { log::debug("提取幻灯片 {} 失败: {}", number, error); });
  }
  return slides;
}

Found read_pptx_through_powerpoint(const Text& path, Int max_chars) {
  const auto read = [](const py::object& presentation) {
    const Int count = std::min(slide_count(presentation), kMaxSlides);
    return read_slides(presentation, count, readable_attribute);
  };
  const auto slides =
      OfficeSession::read(OfficeProgram::PowerPoint, path, read, "win32com处理PPTX失败: {}");
  return slides ? report(*slides, "win32com", "PPTX", max_chars) : std::nullopt;
}

Found read_ppt_through_powerpoint(const Text& path, Int max_chars) {
  const auto read = [](const py::object& presentation) {
    const Int total = slide_count(presentation);
    const Int count = std::min(total, kMaxSlides);
    log::info("📊 PPT 共 {} 页，准备提取前 {} 页", total, count);
    return read_slides(presentation, count, find_attribute);
  };
  const auto slides = OfficeSession::read(OfficeProgram::PowerPoint, path, read,
                                          "⚠️  win32com 处理 PPT 失败: {}", log::info);
  if (!slides) return std::nullopt;
  if (slides->count() == 0) log::warning("⚠️  win32com 未能提取到有效内容");
  return report(*slides, "win32com", "PPT", max_chars);
}

}  // namespace

Extraction extract_pptx(const Text& path, const ExtractOptions& options) {
  if (auto found = read_with_python_pptx(path, options.max_chars)) return *found;
  if (auto found = read_pptx_through_powerpoint(path, options.max_chars)) return *found;
  return advice::for_pptx();
}

Extraction extract_ppt(const Text& path, const ExtractOptions& options) {
  if (auto found = read_ppt_through_powerpoint(path, options.max_chars)) return *found;
  log::info("📝 尝试使用文本提取方法识别 PPT 内容");
  if (auto found = scan_ppt(path, options.max_chars)) return *found;
  if (auto found = placeholder_or_remote_text(path, "PPT", options)) return *found;
  log::warning("⚠️  所有 PPT 识别方法都失败了");
  return advice::for_ppt(path);
}

}  // namespace ai
