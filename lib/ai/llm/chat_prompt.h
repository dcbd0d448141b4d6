#pragma once

#include "llm/client.h"

namespace ai {

// A system and a user message, both template text: "{name}" is a field, "{{" and "}}" are braces.
// Text from outside goes in as a field's value, or through one of the two functions below.
// Lone surrogates, for which a chat client would refuse the whole request, are left out.
class ChatPrompt {
 public:
  ChatPrompt(const Text& system, const Text& user);

  // Fills in the fields and sends the messages once. Returns the client's own reply object, or
  // what a LangChain output parser makes of it.
  py::object send(const Client& client, const py::dict& fields) const;
  py::object send(const Client& client, const py::dict& fields, const py::object& parser) const;

  // The reply's text, with the usual retries after a rate limit.
  Text ask(const Client& client, const py::dict& fields) const;

 private:
  py::object template_;
};

// Template text for rules that the user typed: "{field}" works for the given fields and doubled
// braces stand for single ones. Every other brace reaches the model as it was typed, the "}}" that
// ends a nested JSON example included.
Text user_template(const Text& rules, Text::Words fields);

}  // namespace ai
