#pragma once

namespace ai {

// Whether pywin32 is there to drive Microsoft Office. Probed at the first call and remembered in
// `HAS_WIN32COM`; an error other than ImportError passes, and the next call probes again.
bool has_office_automation();

}  // namespace ai
