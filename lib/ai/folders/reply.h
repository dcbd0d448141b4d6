#pragma once

#include "core/models.h"

namespace ai {

// The names that a folder gets where the reply gives none.
struct FolderDefaults {
  Text category;
  Text subcategory;
};

// Reads a folder's classification out of a plain reply: from the first JSON object in it, else from
// lines such as "category: Invoices". What the reply does not say is taken from `defaults`.
Classification read_folder_classification(const Text& reply, const FolderDefaults& defaults);

}  // namespace ai
