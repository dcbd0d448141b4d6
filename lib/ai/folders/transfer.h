// Carrying out a plan of folders: the one place where the user's own files are moved.
#pragma once

#include "core/plan.h"
#include "core/progress.h"

namespace ai {

struct TransferOptions {
  Text output_folder;
  bool is_copy = false;
  // Called with the number of entries handled so far. Its errors are logged.
  ProgressCallback progress_callback = {};
};

// Puts each classified folder at output/category/subcategory/name, in the plan's order, and returns
// {"success": [...], "failed": [...]} with one record for each. The folders of categories and
// subcategories are named as the host sanitises the names, with "_" for each character that does
// not show as itself. Nothing is overwritten, nothing is written outside the output folder, and
// nothing is rolled back. A move that copied a folder whole but could not remove all of its source
// is a failure whose error says where the folder stands now and what was left.
// Throws for a malformed plan, before any change, and when the host cannot sanitise a name.
py::dict move_or_copy_folders(const Plan& plan, const TransferOptions& options);

}  // namespace ai
