#pragma once

#include "core/language.h"
#include "core/reference_items.h"

namespace ai {

// A document as the classifier and the matcher are asked about it.
struct Subject {
  Text content;
  // The user's own rules; see user_template for their braces.
  std::optional<Text> custom_prompt = std::nullopt;
  std::optional<Text> filename = std::nullopt;
  ReferenceItems reference_items = {};
  LanguageChoice language = {};

  bool shows_filename() const { return reference_items.uses_filename() && has_text(filename); }

  // Which of two notes tells the model what it is shown: none for the content alone.
  Text note(const Bilingual& name_only, const Bilingual& name_and_content) const {
    if (!reference_items.uses_filename()) return {};
    return (reference_items.uses_content() ? name_and_content : name_only)
        .in(language.or_chinese());
  }
};

}  // namespace ai
