#pragma once

#include "core/models.h"

namespace ai {

// Reads a folder's classification out of a plain reply: from the first JSON object in it, else from
// lines such as "category: Invoices". What the reply does not say is taken from the defaults.
Classification read_folder_classification(const Text& reply, const Text& default_category,
                                          const Text& default_subcategory);

}  // namespace ai
