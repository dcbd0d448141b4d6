// From what a model or a document says to text that can stand in a file name. What every name
// must be, whatever made it, is in support/names.h.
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
// device gets a "_" after the device's name (without_device_name). May be empty.
Text with_safe_characters(const Text& name);

}  // namespace ai
