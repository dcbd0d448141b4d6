// A new name for one file, from what it holds. Nothing is renamed: that is the host's work, and so
// is telling apart two files that are given the same name.
#pragma once

#include "core/language.h"
#include "llm/client.h"
#include "loading/loader.h"

namespace ai {

struct RenameOptions {
  LoadOptions load = {};
  Text custom_prompt = {};  // The user's naming rules; empty for none.
  bool keep_extension = true;
  LanguageChoice language = {};
  // A dict or None. Its "modified" gives the date for rules that ask for one.
  py::object file_metadata = py::none();
};

// Whatever the model replies, the name leads into no other folder, has no control character and
// is a storable_name. A file with nothing to read is named for its type. Logs and throws when the
// model fails.
// Runs on the calling thread, without a time limit.
Text propose_name(const Text& file_path, const Client& client, const RenameOptions& options);

// propose_name, except that an error yields a time stamp with the file's own extension.
Text rename_file_by_content(const Text& file_path, const Client& client,
                            const RenameOptions& options);

}  // namespace ai
