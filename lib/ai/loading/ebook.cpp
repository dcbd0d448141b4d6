#include "core/log.h"
#include "extract/extractors.h"
#include "loading/readers.h"
#include "loading/substitutes.h"

namespace ai {
namespace {

Text read_ebook(const Source& source, Extractor extract) {
  const Extraction found = extract(source.path, {.max_chars = source.options.max_chars});
  if (found.text.empty()) {
    log::warning("{}文件内容提取失败: {}", source.format(), source.path);
    return fmt(substitutes::kEbook, source.name());
  }
  log::info("{}文件识别完成 - 文件路径: {}, 识别方式: {}", source.format(), source.path,
            found.method);
  return found.text;
}

}  // namespace

Text read_epub(const Source& source) { return read_ebook(source, extract_epub); }

Text read_mobi(const Source& source) { return read_ebook(source, extract_mobi); }

}  // namespace ai
