#include "extract/unreadable.h"

#include "extract/advice.h"
#include "extract/last_resort.h"

namespace ai::unreadable {
namespace {

// With a local model, the placeholder; Moonshot would have to read the file, and is not asked.
Found placeholder(const Text& path, const char* format, const ExtractOptions& options) {
  return placeholder_or_remote_text(path, format,
                                    {.max_chars = options.max_chars, .is_local = options.is_local});
}

}  // namespace

Extraction docx(const Text& /*path*/, const ExtractOptions& /*options*/) {
  return {"", "未能提取内容"};
}

Extraction doc(const Text& path, const ExtractOptions& options) {
  return placeholder(path, "DOC", options).value_or(advice::for_doc());
}

Extraction xlsx(const Text& /*path*/, const ExtractOptions& /*options*/) {
  return advice::for_xlsx();
}

Extraction xls(const Text& path, const ExtractOptions& options) {
  return placeholder(path, "XLS", options).value_or(advice::for_xls());
}

Extraction pptx(const Text& /*path*/, const ExtractOptions& /*options*/) {
  return advice::for_pptx();
}

Extraction ppt(const Text& path, const ExtractOptions& options) {
  if (auto found = placeholder(path, "PPT", options)) return *found;
  return advice::for_ppt(path);
}

Extraction book(const Text& /*path*/, const ExtractOptions& /*options*/) { return {}; }

}  // namespace ai::unreadable
