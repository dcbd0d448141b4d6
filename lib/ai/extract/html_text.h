#pragma once

#include "support/text.h"

namespace ai {

// A subclass of `html.parser.HTMLParser` that keeps the text of what it is fed.
py::object make_html_text_extractor_class();

// The text of an HTML document as it is written there, trimmed, without scripts and styles. The end
// tag of a paragraph, heading, row or the like adds a line feed. Markup that is still open at the
// end is dropped. Errors of the tokenizer pass.
Text strip_html_tags(const Text& html);

}  // namespace ai
