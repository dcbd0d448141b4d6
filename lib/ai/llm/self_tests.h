// Checks that the host offers its user.
#pragma once

#include "core/endpoint.h"

namespace ai {

// Sends one greeting to an OpenAI-compatible endpoint or, for kBuiltinEndpoint, runs the in-process
// model's own test. Returns the tuple (success, message); every failure is reported that way.
py::object test_custom_api(const Endpoint& endpoint);

// Prints what three settings of the reference items would show the model of a sample document.
void test_reference_items_functionality();

}  // namespace ai
