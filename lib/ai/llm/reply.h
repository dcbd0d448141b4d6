// From what a model said to what it meant. Pure text functions.
#pragma once

#include "support/text.h"

namespace ai {

// The reply itself when it is a text, as Ollama's are; else its `content`. Without lone surrogates.
Text reply_text(const py::object& reply);

// Without <think> and <thinking> blocks.
Text without_reasoning(const Text& reply);

// The stripped inside of the first JSON code fence, else of the first fence of any kind, without
// its language tag. A text without a fence is returned as it is.
Text inside_code_fence(const Text& reply);

// The bare answer: a JSON object whole; otherwise the first line, without quotes, a list marker or
// a label such as "Filename:". Leading dates and numbers stay.
Text clean_llm_response(const Text& reply);

}  // namespace ai
