#include "rename/cleaning.h"

#include "support/regex.h"
#include "support/unicode.h"

namespace ai {
namespace {

constexpr Regex kLabels{
    R"((?is)^(?:.*文件名[：:]\s*|(?:(?:输出|结果|命名|生成|Filename|Output|Name)[：:]\s*)*))"};
constexpr Regex kFromFullStop{R"((?s)^((?:\d+(?:\.\d+)*)?+[^.]*)\..*)"};
constexpr Regex kUnwanted{R"((?:[_/\\:*?"<>|，。！？；：【】、]|, )+)"};
// Windows opens a device for these, whatever extension follows.
constexpr Regex kDeviceName{
    R"((?i)^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\$|CONOUT\$)(?=\.|$))"};

// What the common file systems allow a name, in bytes of UTF-8.
constexpr Int kLongestFileName = 255;

// A lone surrogate, which an undecodable name may carry, counts as the three bytes of its code.
Int utf8_length(char32_t code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  return code_point < 0x10000 ? 3 : 4;
}

Int utf8_length(const Text& text) {
  Int bytes = 0;
  for (const char32_t code_point : text.code_points()) bytes += utf8_length(code_point);
  return bytes;
}

// The most characters at the start of `text` that take no more than `bytes`.
Int characters_within(const Text& text, Int bytes) {
  Int count = 0;
  for (const char32_t code_point : text.code_points()) {
    bytes -= utf8_length(code_point);
    if (bytes < 0) break;
    ++count;
  }
  return count;
}

Text first_bytes(const Text& text, Int bytes) {
  return first_characters(text, characters_within(text, bytes));
}

}  // namespace

Text without_name_labels(const Text& answer) { return kLabels.remove(answer.strip()); }

Text before_full_stop(const Text& name) { return kFromFullStop.replace(name, R"(\1)"); }

Text with_safe_characters(const Text& name) {
  // Stripping may bare a joiner, which joins nothing at an end.
  const Text edges = "_" + Text::from_code_points(kZeroWidthJoiners);
  const Text safe =
      kUnwanted.replace(with_hidden_characters_replaced(name, U'_'), "_").strip(edges);
  return kDeviceName.replace(safe, R"(\1_)");
}

Text first_characters(const Text& name, Int count) {
  return name.first(count).rstrip(Text::from_code_points(kZeroWidthJoiners));
}

Text within_name_limit(const Text& stem, const Text& extension) {
  const Text kept = first_bytes(stem, kLongestFileName - utf8_length(extension));
  if (!kept.empty() || stem.empty()) return kept + extension;
  return first_bytes(stem + extension, kLongestFileName);
}

}  // namespace ai
