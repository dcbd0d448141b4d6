#include "core/office_probe.h"

#include "core/globals.h"
#include "support/error.h"
#include "support/globals.h"

namespace ai {

bool has_office_automation() {
  if (globals::kHasWin32Com.get().is_none()) {
    const bool present = imports([] {
      import_module("win32com.client");
      import_module("pythoncom");
    });
    globals::kHasWin32Com.set(py::bool_(present));
  }
  return globals::kHasWin32Com.is_set();
}

}  // namespace ai
