// The module's own namespace. State that the host can see (feature flags, the counter, locks) and
// the packages imported at start-up live there and nowhere else, so no Python object is static.
#pragma once

#include "support/python.h"

namespace ai {

// Makes the dict of `module` the one used below. Called once, before anything else.
void use_globals_of(py::handle module);

// Throws NameError when the name is not bound.
py::object global(const char* name);

void set_global(const char* name, const py::object& value);

// The module's `__name__`, which its functions and classes give as their module.
inline py::object module_name() { return global("__name__"); }

// The file the module was loaded from.
inline py::object module_file() { return global("__file__"); }

// The truth of a global such as "HAS_PANDAS".
inline bool global_flag(const char* name) { return truthy(global(name)); }

}  // namespace ai
