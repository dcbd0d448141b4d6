// Word documents of both generations.
#include "core/globals.h"
#include "extract/advice.h"
#include "extract/last_resort.h"
#include "extract/office_session.h"
#include "extract/raw_scan.h"
#include "extract/table_row.h"
#include "extract/unreadable.h"
#include "support/paths.h"

namespace ai {
namespace {

// python-docx repeats a cell for each column that it claims to span, be it billions. Word's own
// tables have at most 63.
void require_sane_spans(py::handle table) {
  if (truthy(
          table.attr("_tbl").attr("xpath")("w:tr/w:tc/w:tcPr/w:gridSpan[not(@w:val <= 1000)]"))) {
    raise(PyExc_ValueError, "表格已损坏");
  }
}

// The body's paragraphs, then the rows of its tables, until there are `max_chars` characters.
std::vector<Text> body_lines(const py::object& document, Int max_chars) {
  std::vector<Text> lines;
  Int characters = 0;
  const auto fills_up = [&](const Text& text) {
    if (text.is_blank()) return false;
    lines.push_back(text.strip());
    characters += text.size();
    return characters >= max_chars;
  };
  for (const py::handle paragraph : document.attr("paragraphs")) {
    if (fills_up(paragraph.attr("text"))) break;
  }
  if (characters >= max_chars) return lines;
  for (const py::handle table : document.attr("tables")) {
    require_sane_spans(table);
    for (const py::handle row : table.attr("rows")) {
      if (fills_up(table_row_line(row))) return lines;
    }
  }
  return lines;
}

// The libraries are given the file that was opened, never the path, which may by now lead to a
// pipe. Both read all of the package that they need before they return.
Found python_docx_text(const Text& path, Int max_chars) {
  const py::object document = with(path::open_binary(path), globals::kDocx.get().attr("Document"));
  const Text text = Text("\n").join(body_lines(document, max_chars)).first(max_chars);
  return unless_blank(text, "python-docx", text.size());
}

const apart::Reading kPythonDocxText{"python-docx", python_docx_text};

Found read_with_python_docx(const Text& path, Int max_chars) {
  return try_method("python-docx处理失败: {}", [&] { return kPythonDocxText(path, max_chars); });
}

Text text_or_empty(const py::object& value) { return Text::or_none(value).value_or(""); }

Found docx2txt_text(const Text& path, Int max_chars) {
  const Text text =
      text_or_empty(with(path::open_binary(path), globals::kDocx2txt.get().attr("process")));
  return unless_blank(text, "docx2txt", max_chars);
}

const apart::Reading kDocx2txtText{"docx2txt", docx2txt_text};

Found read_with_docx2txt(const Text& path, Int max_chars, FailureLine failure) {
  if (!globals::kHasDocx2txt.is_set()) return std::nullopt;
  return try_method(failure, [&] { return kDocx2txtText(path, max_chars); });
}

Found read_through_word(const Text& path, Int max_chars) {
  const auto read_body = [](const py::object& document) {
    Blocks body;
    body.add(text_or_empty(document.attr("Content").attr("Text")));
    return body;
  };
  const auto body =
      OfficeSession::read(OfficeProgram::Word, path, read_body, "win32com处理DOC失败: {}");
  return body ? body->found_by("win32com", max_chars) : std::nullopt;
}

}  // namespace

Extraction extract_docx(const Text& path, const ExtractOptions& options) {
  const Int max_chars = options.max_chars;
  if (auto found = read_with_python_docx(path, max_chars)) return *found;
  if (auto found = read_with_docx2txt(path, max_chars, "docx2txt处理失败: {}")) return *found;
  return unreadable::docx(path, options);
}

Extraction extract_doc(const Text& path, const ExtractOptions& options) {
  const Int max_chars = options.max_chars;
  if (auto found = read_with_docx2txt(path, max_chars, "docx2txt处理DOC失败: {}")) return *found;
  if (auto found = read_through_word(path, max_chars)) return *found;
  if (auto found = scan_doc(path, max_chars)) return *found;
  if (auto found = placeholder_or_remote_text(path, "DOC", options)) return *found;
  return advice::for_doc();
}

}  // namespace ai
