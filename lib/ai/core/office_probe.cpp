#include "core/office_probe.h"

#include "support/error.h"
#include "support/globals.h"

namespace ai {

bool has_office_automation() {
  if (global("HAS_WIN32COM").is_none()) {
    const bool present = imports([] {
      import_module("win32com.client");
      import_module("pythoncom");
    });
    set_global("HAS_WIN32COM", py::bool_(present));
  }
  return global_flag("HAS_WIN32COM");
}

}  // namespace ai
