/*
 * Turns system and user text into a LangChain prompt, pipes it into a client and strips lone
 * surrogates from messages and text fields on the way. user_template prepares typed rules
 * beforehand, so that their braces survive the template's formatting.
 */
#include "llm/chat_prompt.h"

#include "core/globals.h"
#include "llm/reply.h"
#include "llm/retry.h"
#include "support/format.h"
#include "support/globals.h"
#include "support/unicode.h"

namespace ai {
namespace {

// Tells the "}}" that answers a "{{" from one that closes two single braces.
class OpenBraces {
 public:
  // Takes the brace that `rest` begins with. Returns how many characters spell it.
  std::size_t take(std::u32string_view rest) {
    if (rest.starts_with(U'{')) return widths_.emplace_back(rest.starts_with(U"{{") ? 2 : 1);
    // In {"a": {"b": 1}} two single braces are open at the "}}", so it is taken as two separate
    // closings. In {{x}} the open brace has width 2, and "}}" is taken as one.
    const bool doubled = rest.starts_with(U"}}") && !closes_inner_single();
    if (!widths_.empty()) widths_.pop_back();
    return doubled ? 2 : 1;
  }

 private:
  bool closes_inner_single() const {
    const std::size_t open = widths_.size();
    return open >= 2 && widths_[open - 1] == 1;
  }

  std::vector<std::size_t> widths_;
};

// The length of the "{field}" that `rest` begins with, or 0.
std::size_t field_length(std::u32string_view rest, const std::vector<std::u32string>& fields) {
  // The order of the fields does not matter: each includes its closing brace, so "{a}" is no
  // prefix of "{ab}".
  for (const std::u32string& field : fields) {
    if (rest.starts_with(field)) return field.size();
  }
  return 0;
}

py::tuple message(const char* role, const Text& text) {
  return py::make_tuple(role, without_surrogates(text));
}

py::dict sendable(const py::dict& fields) {
  // A new dict, so the caller's fields stay unchanged. Values other than text pass through as they
  // are.
  py::dict values;
  for (const auto [name, value] : fields) {
    values[name] = value;
    if (Text::check_(value)) values[name] = without_surrogates(value);
  }
  return values;
}

}  // namespace

ChatPrompt::ChatPrompt(const Text& system, const Text& user)
    : template_(globals::kChatPromptTemplate.get().attr("from_messages")(
          py::make_tuple(message("system", system), message("user", user)))) {}

py::object ChatPrompt::send(const Client& client, const py::dict& fields) const {
  return (template_ | client.object()).attr("invoke")(sendable(fields));
}

py::object ChatPrompt::send(const Client& client, const py::dict& fields,
                            const py::object& parser) const {
  return (template_ | client.object() | parser).attr("invoke")(sendable(fields));
}

Text ChatPrompt::ask(const Client& client, const py::dict& fields) const {
  return reply_text(retry_on_rate_limit([&] { return send(client, fields); }));
}

Text user_template(const Text& rules, Text::Words fields) {
  std::vector<std::u32string> in_braces;
  for (const std::string_view field : fields)
    in_braces.push_back(fmt("{{{}}}", field).code_points());

  const std::u32string typed = rules.code_points();
  std::u32string result;
  OpenBraces braces;
  for (std::u32string_view rest = typed; !rest.empty();) {
    std::size_t taken = field_length(rest, in_braces);
    if (taken == 0 && (rest.front() == U'{' || rest.front() == U'}')) {
      // Formatting turns a doubled brace into one, so both a typed "{" and a typed "{{" reach the
      // model as "{".
      result.append(2, rest.front());
      taken = braces.take(rest);
    } else {
      // At least one character is taken, or the loop would never end.
      taken = std::max<std::size_t>(taken, 1);
      result.append(rest.substr(0, taken));
    }
    rest.remove_prefix(taken);
  }
  return Text::from_code_points(result);
}

}  // namespace ai
