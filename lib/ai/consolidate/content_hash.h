#pragma once

#include "support/text.h"

namespace ai {

// The MD5 digest, in hexadecimal, of a file's size and its content. Of a file above 128 KiB only
// 64 KiB each at the start, the middle and the end are read, so equal hashes do not prove equal
// files. The empty text for an empty file and after any error, which is logged.
Text calculate_content_hash(const Text& file_path);

}  // namespace ai
