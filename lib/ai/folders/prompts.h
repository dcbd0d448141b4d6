// The pieces of the folder classifier's prompt: plain text, not templates. Each label begins with
// the line breaks that set it off.
#pragma once

#include "core/language.h"

namespace ai::prompts {

extern const Bilingual kFolderRules;
extern const Bilingual kFolderReferenceLabel;
extern const Bilingual kFolderCustomLabel;
extern const Bilingual kFolderNameLabel;
extern const Bilingual kFolderPathLabel;

// The folder's name stands between these two.
extern const Bilingual kFolderRequestHead;
extern const Bilingual kFolderRequestTail;

}  // namespace ai::prompts
