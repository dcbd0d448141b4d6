// Reading a classification out of a model's reply.
#pragma once

#include "core/models.h"

namespace ai {

// A classification, and whether the model's reply wrote its category itself. Where it did not,
// the category is a default: fit for a plan, but no judgement of the model's to keep for later.
struct Reading {
  Classification classification;
  bool names_category;
};

// What a parser made of a reply, fit for a plan: its names without lone surrogates. Throws
// ValueError for a confidence of NaN or infinity, which would pass every threshold.
Classification vetted(const Classification& parsed);

// From a JSON object, fenced or not; capitalised and missing keys are made good.
// Throws when the reply is no such object or a value does not fit its field.
Reading read_json_classification(const Text& reply, Language language);

// From whichever `"key": value` pairs stand anywhere in the reply.
// Throws only for a confidence that is no finite number, such as 1.2.3.
Reading read_loose_classification(const Text& reply, Language language);

}  // namespace ai
