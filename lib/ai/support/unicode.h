#pragma once

#include "support/text.h"

namespace ai {

// The text without its lone surrogates, which UTF-8 cannot carry. They come from undecodable file
// names, from damaged PDF fonts and from a model that writes half of an escaped emoji.
inline Text without_surrogates(const Text& text) {
  return text.attr("encode")("utf-8", "ignore").attr("decode")("utf-8");
}

// The zero-width non-joiner and joiner. Persian and the Indic scripts write them inside words, and
// emoji sequences join with the latter.
inline constexpr std::u32string_view kZeroWidthJoiners = U"\u200c\u200d";

// The text with `replacement` in place of each character that does not show as itself: controls,
// format characters (among them those that turn the direction of writing round, and the invisible
// joiners and spaces) and the line and paragraph separators. Such a character can make a name
// look like another one. The zero-width non-joiner and joiner are parts of words in some scripts
// and of emoji: between two visible characters, neither a space nor hidden, they stay.
Text with_hidden_characters_replaced(const Text& text, char32_t replacement);

// The text's grapheme clusters, in order: each is what a reader takes for one character, such as
// a letter with its accents, a flag, or an emoji with its skin tone or the rest of its family.
std::vector<Text> grapheme_clusters(const Text& text);

}  // namespace ai
