// Looks for prose in the bytes of a legacy Office file, in one encoding after another: runs that
// begin with a letter or an ideograph and go on with those, digits, white space and punctuation.
// The first encoding whose first runs make enough text wins, and is named in the method. Each
// encoding reads the file no further than those runs, nor beyond its first 64 MiB. One that cannot
// be read is logged and yields nothing.
#pragma once

#include "extract/chain.h"

namespace ai {

Found scan_doc(const Text& path, Int max_chars);
Found scan_ppt(const Text& path, Int max_chars);

}  // namespace ai
