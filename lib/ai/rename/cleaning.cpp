/*
 * Turns a model's answer into text for a file name, in steps that the caller chains: labels off,
 * the text from the first full stop on off, then unfit characters replaced.
 */
#include "rename/cleaning.h"

#include "support/names.h"
#include "support/regex.h"
#include "support/unicode.h"

namespace ai {
namespace {

// The first branch is greedy and crosses lines, so it reaches the last "文件名：". The second takes
// several labels in a row, but a label word without a colon stays.
constexpr Regex kLabels{
    R"((?is)^(?:.*文件名[：:]\s*|(?:(?:输出|结果|命名|生成|Filename|Output|Name)[：:]\s*)*))"};
// The possessive "?+" holds a leading number whole. With a plain "?", "2024.01.15" would backtrack
// and be cut to "2024.01".
constexpr Regex kFromFullStop{R"((?s)^((?:\d+(?:\.\d+)*)?+[^.]*)\..*)"};
constexpr Regex kUnwanted{R"((?:[_/\\:*?"<>|，。！？；：【】、]|, )+)"};

}  // namespace

Text without_name_labels(const Text& answer) { return kLabels.remove(answer.strip()); }

Text before_full_stop(const Text& name) { return kFromFullStop.replace(name, R"(\1)"); }

Text with_safe_characters(const Text& name) {
  // Stripping may bare a joiner, which joins nothing at an end.
  const Text edges = "_" + Text::from_code_points(kZeroWidthJoiners);
  const Text safe =
      kUnwanted.replace(with_hidden_characters_replaced(name, U'_'), "_").strip(edges);
  // Last, because stripping can lay a device's name bare, as in "_CON_".
  return without_device_name(safe);
}

}  // namespace ai
