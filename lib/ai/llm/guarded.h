// Classification under a time limit. After a TimeoutError the abandoned call may still be using
// the client.
#pragma once

#include "core/models.h"
#include "llm/classification_reply.h"
#include "llm/client.h"
#include "llm/subject.h"

namespace ai {

inline constexpr Int kGuardSeconds = 30;

// read_classification and match_existing_categories with progress lines, limited to
// kGuardSeconds. The in-process model is called directly, without a limit. Errors are logged and
// thrown on.
Reading safe_read_classification(const Subject& subject, const Client& client);
Classification safe_classify_document(const Subject& subject, const Client& client);
Text safe_match_existing_categories(const Subject& subject, const py::list& categories,
                                    const Client& client);

// Returns or throws what `classify` does, which must own what it captures. After `seconds` (a
// Python number) it closes `client`, to break a hung connection, and throws TimeoutError.
py::object classify_with_hard_timeout(std::function<py::object()> classify,
                                      const py::object& seconds,
                                      const std::optional<Client>& client);

}  // namespace ai
