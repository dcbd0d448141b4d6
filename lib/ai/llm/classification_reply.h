// Reading a classification out of a reply that the output parser refused.
#pragma once

#include "core/models.h"

namespace ai {

// From a JSON object, fenced or not; capitalised and missing keys are made good.
// Throws when the reply is no such object or a value does not fit its field.
Classification read_json_classification(const Text& reply, Language language);

// From whichever `"key": value` pairs stand anywhere in the reply.
// Throws only for a confidence such as 1.2.3.
Classification read_loose_classification(const Text& reply, Language language);

}  // namespace ai
