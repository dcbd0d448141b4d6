// What each extractor gives for a file that none of its methods reads, found without trying them:
// for a pipe, a socket or a device, which the libraries would open as a file and wait on. Nothing
// is uploaded for it.
#pragma once

#include "extract/extractors.h"

namespace ai::unreadable {

Extraction docx(const Text& path, const ExtractOptions& options);
Extraction doc(const Text& path, const ExtractOptions& options);
Extraction xlsx(const Text& path, const ExtractOptions& options);
Extraction xls(const Text& path, const ExtractOptions& options);
Extraction pptx(const Text& path, const ExtractOptions& options);
// Its advice gives the file's size: throws OSError when that cannot be read.
Extraction ppt(const Text& path, const ExtractOptions& options);
// EPUB, MOBI and AZW3.
Extraction book(const Text& path, const ExtractOptions& options);

}  // namespace ai::unreadable
