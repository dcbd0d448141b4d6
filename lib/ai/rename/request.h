#pragma once

#include "core/language.h"
#include "llm/client.h"
#include "rename/structure.h"

namespace ai {

// What the model is told of one file.
struct NamingRequest {
  Text stem;
  FilenameStructure structure;  // Of the stem.
  Text extension;               // In lower case, with its dot.
  Text content;
  // The user's own, or empty. They may hold "{content}", "{file_type}" and "{文件类型}".
  Text rules;
  Language language = Language::Chinese;
};

// The model's answer, not yet fit for a file name. A model that wants no change is asked once more;
// one that evades in another way yields the stem. Throws only when the first request fails.
Text ask_for_name(const NamingRequest& request, const Client& client);

}  // namespace ai
