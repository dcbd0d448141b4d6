#pragma once

#include "support/text.h"

namespace ai {

enum class Language { Chinese, English };

// The host's `language` argument. "Chinese" and "English" mean what they say; what any other value
// means differs between features, so each names its own fallback.
struct LanguageChoice {
  Text name = "Chinese";

  Language or_chinese() const { return name == "English" ? Language::English : Language::Chinese; }
  Language or_english() const { return name == "Chinese" ? Language::Chinese : Language::English; }
};

// A fixed text in both languages.
struct Bilingual {
  std::string_view chinese;
  std::string_view english;

  Text in(Language language) const { return language == Language::English ? english : chinese; }
};

}  // namespace ai
