// Classifies a folder by its name and its place in the tree. Nothing is read from disk.
#pragma once

#include "core/language.h"
#include "core/models.h"
#include "core/reference_items.h"
#include "llm/client.h"

namespace ai {

struct Folder {
  Text name;
  std::optional<Text> relative_path = std::nullopt;
};

// What the user asks of a classification. Every language but "Chinese" means English.
struct FolderCriteria {
  std::optional<Text> custom_prompt = std::nullopt;
  ReferenceItems reference_items = {};
  LanguageChoice language = {};
};

// Asks for structured output, then for a plain reply. A reply that names no category, and every
// failure of the model or the network, gives the category "Other" with the folder's own name.
Classification classify_folder(const Folder& folder, const FolderCriteria& criteria,
                               const Client& client);

// classify_folder, which throws TimeoutError after ten minutes. The in-process model is called
// directly, without a limit.
Classification safe_classify_folder(const Folder& folder, const FolderCriteria& criteria,
                                    const Client& client);

}  // namespace ai
