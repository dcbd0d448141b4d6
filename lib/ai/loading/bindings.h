#pragma once

#include "loading/loader.h"
#include "support/exports.h"

namespace ai {

void declare_loading(Exports& exports);

// `online_model`, `api_base`, `model_name`, `moonshot_key` and `doubao_info`, each with the default
// None, which the entries of other folders take too.
Parameters recognition_parameters();

// From those five, `api_key` (None is the empty text), `is_local` and `image_recognition_method`.
// `max_chars` keeps its default.
LoadOptions load_options(const Arguments& args);

}  // namespace ai
