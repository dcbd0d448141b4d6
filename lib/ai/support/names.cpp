#include "support/names.h"

#include "support/regex.h"
#include "support/unicode.h"

namespace ai {
namespace {

// Windows opens a device for these, whatever extension follows. It drops the blanks before the
// extension, and trailing blanks and full stops, before it looks.
constexpr Regex kDeviceName{
    R"((?i)^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\$|CONOUT\$)(?=\s*(?:\.|\Z)))"};
constexpr Regex kDroppedAtEnd{R"([\s.]+\Z)"};

// What the common file systems allow a name, in bytes of UTF-8.
constexpr Int kLongestFileName = 255;

using Measure = Int (*)(std::u32string_view);

Int code_point_count(std::u32string_view code_points) { return std::ssize(code_points); }

// A lone surrogate, which an undecodable name may carry, counts as the three bytes of its code.
Int utf8_length(std::u32string_view code_points) {
  Int bytes = 0;
  for (const char32_t code_point : code_points) {
    if (code_point < 0x80) {
      bytes += 1;
    } else if (code_point < 0x800) {
      bytes += 2;
    } else {
      bytes += code_point < 0x10000 ? 3 : 4;
    }
  }
  return bytes;
}

// How many of `code_points`, from the first, measure no more than `limit` in all.
Int count_within(std::u32string_view code_points, Int limit, Measure measure) {
  Int count = 0;
  for (const char32_t& code_point : code_points) {
    limit -= measure({&code_point, 1});
    if (limit < 0) break;
    ++count;
  }
  return count;
}

// How many code points at the start of `text` make the most whole clusters that measure no more
// than `limit` in all.
Int whole_clusters_within(const Text& text, Int limit, Measure measure) {
  Int taken = 0;
  for (const Text& cluster : grapheme_clusters(text)) {
    const std::u32string code_points = cluster.code_points();
    limit -= measure(code_points);
    if (limit < 0) break;
    taken += std::ssize(code_points);
  }
  return taken;
}

// As whole_clusters_within, except that a first cluster longer than the limit is cut: a name
// cannot hold it whole.
Int clusters_within(const Text& text, Int limit, Measure measure) {
  const Int taken = whole_clusters_within(text, limit, measure);
  return taken > 0 ? taken : count_within(text.code_points(), limit, measure);
}

Text first(const Text& text, Int count) {
  return text.first(count).rstrip(Text::from_code_points(kZeroWidthJoiners));
}

// `stem` + `extension` within `bytes`, without what Windows drops at the end.
Text within(const Text& stem, const Text& extension, Int bytes) {
  const Text whole = stem + extension;
  const Int room = bytes - utf8_length(extension.code_points());
  const Text kept = first(stem, whole_clusters_within(stem, room, utf8_length));
  const Text name = !kept.empty() || stem.empty()
                        ? kept + extension
                        : first(whole, clusters_within(whole, bytes, utf8_length));
  const Text trimmed = kDroppedAtEnd.remove(name);
  return trimmed.empty() ? name : trimmed;
}

bool is_device_name(const Text& name) { return kDeviceName.match(name).has_value(); }

}  // namespace

Text first_characters(const Text& name, Int count) {
  return first(name, clusters_within(name, count, code_point_count));
}

Text without_device_name(const Text& name) { return kDeviceName.replace(name, R"(\1_)"); }

Text storable_name(const Text& stem, const Text& extension) {
  Text name = within(stem, extension, kLongestFileName);
  if (!is_device_name(name)) return name;
  // Room for the "_".
  return without_device_name(within(stem, extension, kLongestFileName - 1));
}

}  // namespace ai
