// The prompts that ask for a file name, as template text (see ChatPrompt). The line breaks at their
// ends belong to them.
#pragma once

#include "core/language.h"

namespace ai::prompts {

extern const Bilingual kDocumentNamingRules;
extern const Bilingual kDocumentNamingRequest;  // {stem}, {content}

extern const Bilingual kImageNamingRules;
extern const Bilingual kImageNamingRequest;  // {stem}, {content}

// The user's own rules follow the head.
extern const Bilingual kCustomNamingHead;
extern const Bilingual kCustomNamingDateNote;  // {date}, {date_format}, {remaining_text}
extern const Bilingual kCustomNamingTail;
extern const Bilingual kCustomNamingRequest;  // {stem}, {content}

// For a model that has answered "no change".
extern const Bilingual kForcedNamingRules;
extern const Bilingual kForcedNamingRequest;  // {content}

}  // namespace ai::prompts
