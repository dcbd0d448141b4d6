#include "support/unicode.h"

namespace ai {
namespace {

// Unicode's categories Cc, Cf, Zl and Zp.
constexpr std::array kHiddenCategories{"Cc", "Cf", "Zl", "Zp"};

bool is_printable_ascii(char32_t character) { return character >= U' ' && character < U'\x7f'; }

}  // namespace

Text with_hidden_characters_replaced(const Text& text, char32_t replacement) {
  const py::object category = import_module("unicodedata").attr("category");
  std::u32string characters = text.code_points();
  for (char32_t& character : characters) {
    if (is_printable_ascii(character)) continue;
    const Text kind = category(Text::from_code_points({&character, 1}));
    if (kind.is_one_of(kHiddenCategories)) character = replacement;
  }
  return Text::from_code_points(characters);
}

}  // namespace ai
