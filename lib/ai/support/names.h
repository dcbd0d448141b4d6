// What a file or folder name may be: the same on every platform, since the names go to Windows
// users.
#pragma once

#include "support/text.h"

namespace ai {

// The longest start of `name` that has no more than `count` code points and ends between two
// grapheme clusters (support/unicode.h), without a joiner that the cut parted from what followed
// it. Only where the first cluster alone has more code points is it cut between them.
Text first_characters(const Text& name, Int count);

// With a "_" after the device's name where Windows would open a device for `name`: "CON", "nul",
// "COM1", "COM0", "COM¹", "CONIN$" or "aux", alone or before a full stop ("aux.log"), also with
// the blanks that Windows drops after it ("com1 .txt", "com1 ").
Text without_device_name(const Text& name);

// `stem` + `extension` as a name that the common file systems allow and Windows keeps as it is:
// within 255 bytes of UTF-8, the stem being cut as first_characters cuts it or, where the
// extension leaves no room for its first character, the whole name; without the blanks and full
// stops that Windows drops at the end of a name, unless nothing else is left; and, after every
// cut, without_device_name.
Text storable_name(const Text& stem, const Text& extension = {});

}  // namespace ai
