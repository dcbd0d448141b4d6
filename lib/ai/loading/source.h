#pragma once

#include "core/file_types.h"
#include "loading/loader.h"
#include "support/paths.h"

namespace ai {

// How much of a text a log line shows.
inline constexpr Int kPreviewLength = 100;

// The file of one load, as its reader gets it.
struct Source {
  Text path;
  LoadOptions options;
  Text stem = path::stem(path);
  Text extension = path::extension(path);  // In lower case, with its dot.
  FileType type = file_type(extension);

  // How substitute texts call the file, and its type: "Report.pdf" and "PDF".
  Text name() const { return stem + extension; }
  Text format() const { return extension.from(1).upper(); }

  // The key for recognition services: Moonshot's own, else the model's. With a local model, hand
  // it only to what is told so too.
  Text recognition_key() const {
    return has_text(options.moonshot_key) ? *options.moonshot_key : options.api_key;
  }

  Text within_budget(const Text& text) const { return text.first(options.max_chars); }

  // Logs that a file of this `kind` has yielded `text`.
  void log_completion(const char* kind, const Text& method, const Text& text) const;
};

}  // namespace ai
