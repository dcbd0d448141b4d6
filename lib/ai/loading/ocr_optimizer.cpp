#include "loading/ocr_optimizer.h"

namespace ai {

Recognition OcrOptimizer::read(const Source& source, const Text& image_path, Int max_chars,
                               const py::dict& more_keywords) const {
  const LoadOptions& options = source.options;
  const auto [text, method] = unpack<2>(service_.attr("recognize_image_with_priority")(
      "image_path"_a = image_path, "max_chars"_a = max_chars,
      "api_key"_a = source.recognition_key(), "is_local"_a = options.is_local,
      "image_recognition_method"_a = options.image_recognition_method,
      "online_model"_a = options.online_model, "api_base"_a = options.api_base,
      "model_name"_a = options.model_name, **more_keywords));
  return {.text = Text::or_none(text).value_or(Text()), .method = Text::of(method)};
}

}  // namespace ai
