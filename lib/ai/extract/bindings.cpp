/*
 * Publishes the extractors to Python as functions that return a (text, method) tuple. Each takes a
 * path and a length limit, and some take fallback settings too. A call checks what kind of file
 * the path names, then runs either the extractor or its counterpart for unreadable files with the
 * options built from the arguments. The OfficeSession lock is created before anything is declared,
 * and the HTML stripper and its class are exported last.
 */
#include "extract/bindings.h"

#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "extract/extractors.h"
#include "extract/html_text.h"
#include "extract/office_session.h"
#include "extract/unreadable.h"
#include "support/paths.h"

namespace ai {
namespace {

Parameters file_parameters() {
  // The default comes from ExtractOptions, so Python callers and C++ code share one limit.
  return {param::text("file_path"), param::integer("max_chars", ExtractOptions().max_chars)};
}

Parameters fallback_parameters() {
  return {param::any("is_local", false), param::text("moonshot_key", "")};
}

ExtractOptions length_only(const Arguments& args) {
  // Fields not named here keep the defaults of ExtractOptions.
  return {.max_chars = args.integer("max_chars")};
}

ExtractOptions with_fallback(const Arguments& args) {
  return {.max_chars = args.integer("max_chars"),
          .is_local = args.flag("is_local"),
          .moonshot_key = args.text("moonshot_key")};
}

// The libraries would open a pipe, a socket or a device as a file, and wait on it for ever.
bool is_refused(const Text& path) {
  const auto kind = path::special_file(path);
  if (kind) log::error.write(path::refusal(path, *kind));
  return kind.has_value();
}

}  // namespace

void declare_extract(Exports& exports) {
  OfficeSession::create_lock();

  // `unread` gives what `extract` gives for a file that nothing reads.
  const auto declare = [&](const char* name, Extractor extract, Extractor unread,
                           const Parameters& more = {},
                           ExtractOptions(*options)(const Arguments&) = length_only) {
    // Captures by copy, since calls come after declare_extract has returned and its locals are
    // gone. The extra parameters follow the two common ones, so the third is is_local for DOC but
    // api_key for PPT.
    exports.function({name, file_parameters() + more}, [=](const Arguments& args) {
      const Text path = args.text("file_path");
      const apart::CallTime time;
      const Extraction found = (is_refused(path) ? unread : extract)(path, options(args));
      return py::make_tuple(found.text, found.method);
    });
  };
  // Hosts pass `api_key` for presentations, though nothing reads it.
  const Parameters presentation = Parameters{param::text("api_key", "")} + fallback_parameters();

  declare("extract_docx_content", extract_docx, unreadable::docx);
  declare("extract_doc_content", extract_doc, unreadable::doc, fallback_parameters(),
          with_fallback);
  declare("extract_xlsx_content", extract_xlsx, unreadable::xlsx);
  declare("extract_xls_content", extract_xls, unreadable::xls, fallback_parameters(),
          with_fallback);
  // Accepts is_local and moonshot_key as PPT does, but length_only passes neither on.
  declare("extract_pptx_content", extract_pptx, unreadable::pptx, presentation);
  declare("extract_ppt_content", extract_ppt, unreadable::ppt, presentation, with_fallback);
  declare("extract_epub_content", extract_epub, unreadable::book);
  declare("extract_mobi_content", extract_mobi, unreadable::book);
  exports.value(globals::kHtmlTextExtractor.name(), make_html_text_extractor_class);
  exports.function({"_strip_html_tags", {param::text("html_content")}}, [](const Arguments& args) {
    return strip_html_tags(args.text("html_content"));
  });
}

}  // namespace ai
