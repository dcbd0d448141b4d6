#pragma once

#include "core/models.h"
#include "llm/classification_reply.h"
#include "llm/client.h"
#include "llm/subject.h"

namespace ai {

// Asks the model for a category, in up to three ways. Every failure of the model, the network or
// the reply is logged and ends in the failure default, which names no category of the reply's.
// Has no overall time limit (see guarded.h).
Reading read_classification(const Subject& subject, const Client& client);

// The classification alone.
Classification classify_document(const Subject& subject, const Client& client);

// With a custom prompt that is not blank, hands the whole work to the host's priority classifier,
// whose errors pass; else classify_document. `refined_info` is the host's own record, or None.
Classification classify_with_prompt_priority(const Subject& subject, const Client& client,
                                             const py::object& refined_info);

}  // namespace ai
