// Text from Office documents and e-books. Each extractor tries a fixed chain of methods and returns
// what the first successful one read. A missing, damaged or encrypted file is no error: it gets the
// format's substitute text. Errors of the Office probe (core/office_probe.h) pass.
#pragma once

#include "support/text.h"

namespace ai {

struct Extraction {
  Text text;
  // How the text was obtained, for the log.
  Text method;
};

struct ExtractOptions {
  // The file's text is cut to this length, as by Text::first. A substitute text is never cut.
  Int max_chars = 5000;

  // For DOC, XLS and PPT files that nothing on this computer can read. With a local model such a
  // file is never uploaded and gets a placeholder. Otherwise it goes to Moonshot, given a key.
  bool is_local = false;
  Text moonshot_key = {};
};

using Extractor = Extraction (*)(const Text& path, const ExtractOptions& options);

// The substitute is the empty text.
Extraction extract_docx(const Text& path, const ExtractOptions& options);
Extraction extract_epub(const Text& path, const ExtractOptions& options);
Extraction extract_mobi(const Text& path, const ExtractOptions& options);  // AZW3 too.

// The substitute is advice on what to install, or the placeholder.
Extraction extract_doc(const Text& path, const ExtractOptions& options);
Extraction extract_xlsx(const Text& path, const ExtractOptions& options);
Extraction extract_xls(const Text& path, const ExtractOptions& options);
Extraction extract_pptx(const Text& path, const ExtractOptions& options);
// Its advice gives the file's size: throws OSError when that cannot be read.
Extraction extract_ppt(const Text& path, const ExtractOptions& options);

}  // namespace ai
