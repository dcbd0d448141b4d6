/*
 * Sorts characters into visible, space and hidden by Unicode category, then overwrites the hidden
 * ones, except a joiner between two visible neighbours. Category data and cluster rules come from
 * the Python modules `unicodedata` and `regex`.
 */
#include "support/unicode.h"

namespace ai {
namespace {

// Unicode's categories Cc, Cf, Zl and Zp.
constexpr std::array kHiddenCategories{"Cc", "Cf", "Zl", "Zp"};
constexpr const char* kSpaceCategory = "Zs";

// U+007F is left out because it is a control character; the category lookup then finds it hidden.
bool is_printable_ascii(char32_t character) { return character >= U' ' && character < U'\x7f'; }

enum class Look : std::uint8_t { Visible, Space, Hidden };

std::vector<Look> looks_of(const std::u32string& characters) {
  const py::object category = import_module("unicodedata").attr("category");
  std::vector<Look> looks;
  looks.reserve(characters.size());
  for (const char32_t character : characters) {
    // Spares common characters a call into Python.
    if (is_printable_ascii(character)) {
      looks.push_back(character == U' ' ? Look::Space : Look::Visible);
      continue;
    }
    const Text kind = category(Text::from_code_points({&character, 1}));
    if (kind.is_one_of(kHiddenCategories)) {
      looks.push_back(Look::Hidden);
    } else {
      // Whatever is in neither list counts as visible, lone surrogates (Cs) and unassigned code
      // points (Cn) included.
      looks.push_back(kind == kSpaceCategory ? Look::Space : Look::Visible);
    }
  }
  return looks;
}

}  // namespace

Text with_hidden_characters_replaced(const Text& text, char32_t replacement) {
  std::u32string characters = text.code_points();
  // Taken before anything is replaced, so a replacement never counts as a visible neighbour. Of
  // two joiners in a row between letters, each has a hidden neighbour, and both are replaced.
  const std::vector<Look> looks = looks_of(characters);
  const auto is_visible = [&](std::size_t i) {
    // The bound serves `i + 1` at the end of the text: a joiner in last place has no visible
    // neighbour and is replaced.
    return i < looks.size() && looks[i] == Look::Visible;
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (looks[i] != Look::Hidden) continue;
    const bool joins = kZeroWidthJoiners.find(characters[i]) != std::u32string_view::npos;
    if (joins && i > 0 && is_visible(i - 1) && is_visible(i + 1)) continue;
    characters[i] = replacement;
  }
  return Text::from_code_points(characters);
}

std::vector<Text> grapheme_clusters(const Text& text) {
  // `re` knows no clusters, and Unicode revises their rules.
  return texts(import_module("regex").attr("findall")(R"(\X)", text));
}

}  // namespace ai
