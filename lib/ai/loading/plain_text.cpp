#include "loading/readers.h"

namespace ai {

Text read_plain_text(const Source& source) {
  Text text = path::read_text(source.path, source.options.max_chars);
  source.log_completion("文本", "内置open函数", text);
  return text;
}

}  // namespace ai
