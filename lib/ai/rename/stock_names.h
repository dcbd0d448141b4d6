// The names that a file gets when the model gives it none. All are made from the local time, so
// two files can get the same one. `extension` is in lower case, with its dot, and is not appended.
// Each name is as with_safe_characters leaves it.
#pragma once

#include "rename/request.h"

namespace ai {

// For a file with nothing to read: "音频_01151030", "MP3_01151030".
Text name_by_type(const Text& extension, Language language);

// For a file whose new name would be its old one: the first word of the request's content (what the
// loader returned, which as a rule comes from that old name) and the day: "report_0115".
Text name_by_first_word(const NamingRequest& request);

// After an error: "文件_01151030", "File_01151030".
Text name_by_time(Language language);

}  // namespace ai
