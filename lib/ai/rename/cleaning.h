// From what a model or a document says to text that can stand in a file name.
#pragma once

#include "support/text.h"

namespace ai {

// Without labels such as "Name:" at its start, and without anything up to a "文件名：".
Text without_name_labels(const Text& answer);

// What stands before the first full stop, which may begin an extension. Those inside a leading date
// or number, as in "2024.01.15_报告", do not count.
Text before_full_stop(const Text& name);

// With "_" in place of separators, whatever else Windows refuses, Chinese punctuation and the
// characters that do not show as themselves (with_hidden_characters_replaced); but with no "_"
// doubled or at either end, nor a joiner that joins nothing. A name that Windows keeps for a
// device ("CON", "com1", "COM¹", "CONIN$", "aux.log") gets a "_" after the device's name. May be
// empty.
Text with_safe_characters(const Text& name);

// The first `count` characters of such a name, without a joiner that the cut parted from what
// followed it.
Text first_characters(const Text& name, Int count);

// `stem` + `extension`, within the 255 bytes of UTF-8 that the common file systems allow a name:
// the stem is cut between characters, or, where the extension leaves no room for a character of
// it, the whole name.
Text within_name_limit(const Text& stem, const Text& extension);

}  // namespace ai
