/*
 * Logs a finished load in one common form, showing only the start of the text.
 */
#include "loading/source.h"

#include "core/log.h"

namespace ai {

void Source::log_completion(const char* kind, const Text& method, const Text& text) const {
  log::info("{}文件识别完成 - 文件路径: {}, 识别方式: {}, 识别内容: {}", kind, path, method,
            text.preview(kPreviewLength));
}

}  // namespace ai
