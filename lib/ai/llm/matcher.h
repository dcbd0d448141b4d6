#pragma once

#include "llm/client.h"
#include "llm/subject.h"

namespace ai {

inline constexpr Bilingual kNoMatch{"未匹配", "No Match"};

// What the matcher shows the model of a document.
Text text_to_match(const Subject& subject);

// Asks the model which of `categories` fits. Returns its cleaned answer, which is not checked
// against the list, or kNoMatch when there is nothing to ask about or the request fails.
Text match_existing_categories(const Subject& subject, const py::list& categories,
                               const Client& client);

}  // namespace ai
