#pragma once

#include "support/text.h"

namespace ai {

// The text without its lone surrogates, which UTF-8 cannot carry. They come from undecodable file
// names, from damaged PDF fonts and from a model that writes half of an escaped emoji.
inline Text without_surrogates(const Text& text) {
  return text.attr("encode")("utf-8", "ignore").attr("decode")("utf-8");
}

}  // namespace ai
