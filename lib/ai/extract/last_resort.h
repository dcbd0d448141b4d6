// The end of the chain for DOC, XLS and PPT files. `format` is one of those three words.
#pragma once

#include "extract/chain.h"

namespace ai {

// With a local model, a placeholder that names the file, which then never leaves this computer.
// Otherwise what Moonshot reads in it: nothing without a key, when that fails, or when the text is
// too short to classify.
Found placeholder_or_remote_text(const Text& path, const char* format,
                                 const ExtractOptions& options);

}  // namespace ai
