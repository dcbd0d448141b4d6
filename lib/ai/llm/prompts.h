// The prompts of the classifier and the matcher, as template text (see ChatPrompt). The line
// breaks at their ends belong to them.
#pragma once

#include "core/language.h"

namespace ai::prompts {

extern const Bilingual kClassifierRules;
extern const Bilingual kClassifierNameOnlyNote;
extern const Bilingual kClassifierNameAndContentNote;
extern const Bilingual kOutputFormat;
// The user's own rules stand between these two, in place of kClassifierRules.
extern const Bilingual kCustomRulesHead;
extern const Bilingual kCustomRulesTail;
extern const Bilingual kClassifierRequest;  // {content}

extern const Bilingual kShortClassifierRules;
extern const Bilingual kShortClassifierRequest;  // {content}

extern const Bilingual kMatcherRules;
extern const Bilingual kMatcherNameOnlyNote;
extern const Bilingual kMatcherNameAndContentNote;
extern const Bilingual kMatcherCustomHead;
extern const Bilingual kMatcherRequest;  // {content}, {categories}

}  // namespace ai::prompts
