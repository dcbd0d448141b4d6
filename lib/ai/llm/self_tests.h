// Checks that the host offers its user.
#pragma once

#include "support/text.h"

namespace ai {

// Sends one greeting to an OpenAI-compatible endpoint, or runs the in-process model's own test.
// Returns the tuple (success, message); every failure is reported that way.
py::object test_custom_api(const Text& api_base, const Text& api_key, const Text& model_name);

// Prints what three settings of the reference items would show the model of a sample document.
void test_reference_items_functionality();

}  // namespace ai
