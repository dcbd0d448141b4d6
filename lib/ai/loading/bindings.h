#pragma once

#include "loading/loader.h"
#include "support/exports.h"

namespace ai {

void declare_loading(Exports& exports);

// For the entries of other folders: `online_model`, `api_base` and `model_name`; and those three
// followed by `moonshot_key` and `doubao_info`. Each has the default None.
Parameters online_model_parameters();
Parameters recognition_parameters();

// From the three or from the five, and from `api_key` (None is the empty text), `is_local` and
// `image_recognition_method`. `max_chars` keeps its default.
LoadOptions basic_load_options(const Arguments& args);
LoadOptions load_options(const Arguments& args);

}  // namespace ai
