#pragma once

#include "support/host_flag.h"
#include "support/text.h"

namespace ai {

// How a file is read, and which recognition services may be used for it.
struct LoadOptions {
  Int max_chars = 5000;
  Text api_key = {};
  HostFlag is_local = false;
  // The host's own value: only its OCR optimizer reads it.
  py::object image_recognition_method = Text("tesseract");
  std::optional<Text> online_model = std::nullopt;
  std::optional<Text> api_base = std::nullopt;
  std::optional<Text> model_name = std::nullopt;
  std::optional<Text> moonshot_key = std::nullopt;
  py::object doubao_info = py::none();  // A dict or None, passed on to the host.
};

// The file's text under a heading that names it: "文件名：", the stem and two line breaks. Where
// the content cannot be read, a substitute text follows the heading. Nothing for a file that is
// missing, unreadable or of an unsupported type. Runs on the calling thread, without a time limit.
std::optional<Text> load_document(const Text& file_path, const LoadOptions& options);

}  // namespace ai
