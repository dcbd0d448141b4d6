#pragma once

#include "support/python.h"

namespace ai {

// The host's switches for what the model is shown of a file. Without them: the content alone.
struct ReferenceItems {
  py::object switches = py::none();  // A dict or None, as the host gave it.

  bool given() const { return truthy(switches); }
  bool uses_content() const { return !given() || truthy(get(switches, "content", true)); }
  bool uses_filename() const { return given() && truthy(get(switches, "filename")); }
  bool uses_type() const { return given() && truthy(get(switches, "type")); }
};

}  // namespace ai
