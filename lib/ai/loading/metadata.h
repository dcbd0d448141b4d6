// What the file system says about a file. Its content is never read.
#pragma once

#include "support/text.h"

namespace ai {

// These two throw OSError when the file cannot be examined.
double megabytes_of(const Text& file_path);
// Three lines: the size in kilobytes, and the local times of creation and of the last change.
Text size_and_times(const Text& file_path);

// The file's name, size and times; the name alone when the rest cannot be had.
Text get_file_metadata(const Text& file_path);

}  // namespace ai
