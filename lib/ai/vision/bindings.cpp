#include "vision/bindings.h"

#include "vision/crash_markers.h"

namespace ai {
namespace {

void declare_crash_markers(Exports& exports) {
  exports.value("_PIL_CRASH_SENTINEL_DIR", default_crash_marker_folder);
  exports.value("_PIL_CRASH_DETECTED", [] { return py::bool_(false); });
  exports.function({"_check_pil_crash_history"},
                   [](const Arguments&) { check_pil_crash_history(); });
  exports.function({"_set_pil_sentinel"}, [](const Arguments&) { set_pil_sentinel(); });
  exports.function({"_clear_pil_sentinel"}, [](const Arguments&) { clear_pil_sentinel(); });
}

}  // namespace

void declare_vision(Exports& exports) { declare_crash_markers(exports); }

}  // namespace ai
