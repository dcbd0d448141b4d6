#pragma once

#include "llm/client.h"
#include "support/exports.h"

namespace ai {

void declare_llm(Exports& exports);

// `llm_type`, `model_name`, `api_base` and `api_key`, which the entries of other folders take too.
Parameters model_parameters();
ModelSettings model_settings(const Arguments& args);

}  // namespace ai
