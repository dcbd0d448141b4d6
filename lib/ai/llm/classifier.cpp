/*
 * Turns a subject into one prompt, sends it through the client and makes a Reading of the reply.
 * read_classification builds an Inquiry, which settles language, text, prompt and parser once, and
 * then takes the Ollama or the chat path by the client's kind. Both paths start with the parser
 * and fall back to reading plain reply text; the chat path has a third try with a shortened
 * prompt. A path that fails logs the error and yields nullopt, which read_classification replaces
 * with the default. classify_with_prompt_priority leaves this route when the custom prompt has
 * text.
 */
#include "llm/classifier.h"

#include "core/globals.h"
#include "core/host.h"
#include "core/log.h"
#include "llm/chat_prompt.h"
#include "llm/classification_reply.h"
#include "llm/prompts.h"
#include "llm/reply.h"
#include "llm/retry.h"
#include "support/clock.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr double kFailureConfidence = 0.3;
constexpr Int kShortPromptLength = 1000;

// Without a filename there are no hints at all, since the type too is taken from the name's
// extension.
Text metadata_hints(const Subject& subject) {
  if (!has_text(subject.filename)) return {};
  Text hints;
  if (subject.reference_items.uses_filename()) hints += fmt("文件名：{}\n", subject.filename);
  if (subject.reference_items.uses_type()) {
    const Text extension = path::split_extension(*subject.filename).extension.lower();
    if (!extension.empty()) hints += fmt("文件类型：{}\n", extension);
  }
  // The heading goes in only above at least one hint, so that analysed_text can take an empty
  // result as nothing to add.
  return hints.empty() ? hints : "【辅助参考】（权重较低）\n" + hints;
}

Text analysed_text(const Subject& subject) {
  const bool uses_content = subject.reference_items.uses_content();
  if (!uses_content && subject.shows_filename()) {
    return fmt("【仅根据文件名分类】\n文件名：{}", subject.filename);
  }
  Text text;
  if (uses_content && !subject.content.empty()) {
    text = fmt("【文件内容】（最重要参考）\n{}\n\n", subject.content);
  }
  text += metadata_hints(subject);
  if (!text.empty()) return text;
  // Reached when neither content nor hints went in. With content switched off but present, the
  // content is sent after all; with no content, the name line stands in.
  return subject.content.empty() ? fmt("文件名：{}", subject.filename) : subject.content;
}

// A custom prompt takes the place of the built-in rules only. The note and the output format
// follow in both cases, because the parser and the JSON reader depend on the reply's form.
Text system_prompt(const Subject& subject, Language language) {
  const Text note =
      subject.note(prompts::kClassifierNameOnlyNote, prompts::kClassifierNameAndContentNote);
  const Text format = prompts::kOutputFormat.in(language);
  if (!has_text(subject.custom_prompt)) {
    return prompts::kClassifierRules.in(language) + note + format;
  }
  return prompts::kCustomRulesHead.in(language) +
         user_template(*subject.custom_prompt, {"content"}) +
         prompts::kCustomRulesTail.in(language) + note + "\n\n" + format;
}

// One document's prompt, and the ways to get a classification for it.
class Inquiry {
 public:
  Inquiry(const Subject& subject, Client client)
      : client_(std::move(client)),
        language_(subject.language.or_chinese()),
        text_(analysed_text(subject)),
        prompt_(system_prompt(subject, language_), prompts::kClassifierRequest.in(language_)),
        parser_(globals::kPydanticOutputParser.get()("pydantic_object"_a =
                                                         globals::kFileClassification.get())) {}

  // Raises the client's time-out and retry count for this inquiry and puts the old values back
  // however it ends. The settings live on the shared Python object, so another user of the client
  // would see them meanwhile.
  std::optional<Reading> ask_chat_model() const {
    const py::object& client = client_.object();
    // The fallbacks of 60 and 2 serve a client that lacks the attribute, and are then also what
    // the reset writes.
    const py::object timeout = find_attribute(client, "request_timeout").value_or(py::int_(60));
    const py::object retries = find_attribute(client, "max_retries").value_or(py::int_(2));
    const auto set_budget = [&](const auto& seconds, const auto& max_retries) {
      client.attr("request_timeout") = seconds;
      client.attr("max_retries") = max_retries;
    };
    const auto ask = [&] {
      set_budget(time_budget(), 3);
      return try_each_strategy();
    };
    return finally(
        [&] {
          return attempt(ask, [](const Error& error) { log::error("分类过程出错: {}", error); });
        },
        [&] { set_budget(timeout, retries); });
  }

  std::optional<Reading> ask_ollama() const {
    return attempt([&] { return parse_ollama_reply(); },
                   [](const Error& error) { log::error("Ollama分类过程出错: {}", error); });
  }

 private:
  // Seconds for one request, by the length of the analysed text without the rules: 800 gives 60,
  // 801 gives 90, 1500 still 90 and 1501 gives 120.
  Int time_budget() const {
    if (text_.size() > 1500) return 120;
    return text_.size() > 800 ? 90 : 60;
  }

  py::dict fields() const { return py::dict("content"_a = text_); }

  py::object send_through_parser() const { return prompt_.send(client_, fields(), parser_); }

  // The parser takes only a reply that has every field.
  Reading by_parser() const {
    // A rate limit repeats the sending and parsing; an error from the conversion or from vetted
    // moves on to by_json. The flag is true because a reply with every field names its category
    // itself.
    return {vetted(Classification(retry_on_rate_limit([&] { return send_through_parser(); }))),
            true};
  }

  // Sends the full prompt anew, without the parser, and looks for the JSON in the raw reply.
  Reading by_json() const {
    return read_json_classification(prompt_.ask(client_, fields()), language_);
  }

  // Uses rules of its own, so a custom prompt has no part in it. The cut keeps the start of text_,
  // where the content stands: with 3000 characters of content, the hints behind it drop out.
  Reading by_short_prompt() const {
    const ChatPrompt prompt(prompts::kShortClassifierRules.in(language_),
                            prompts::kShortClassifierRequest.in(language_));
    const Text reply = prompt.ask(client_, py::dict("content"_a = text_.first(kShortPromptLength)));
    return read_loose_classification(reply, language_);
  }

  // Throws the last strategy's error when all fail.
  Reading try_each_strategy() const {
    constexpr std::array kStrategies{&Inquiry::by_parser, &Inquiry::by_json,
                                     &Inquiry::by_short_prompt};
    // Needs no end condition: each pass returns a reading or counts up, and on_failure throws at
    // the last strategy. Two ordinary failures wait 1 and then 2 seconds; the third raises at
    // once.
    for (std::size_t number = 1;; ++number) {
      const auto on_failure = [&](const Error& error) {
        const bool limited = is_rate_limit(error);
        log::warning("分类尝试 {}{}{}", number, limited ? " 遇到速率限制: " : " 失败: ", error);
        if (number == kStrategies.size()) error.raise();
        if (!limited) sleep_for(static_cast<double>(number));  // A rate limit has had its wait.
      };
      const auto strategy = std::bind_front(kStrategies[number - 1], this);
      if (auto found = attempt(strategy, on_failure)) return *found;
    }
  }

  // Through the parser, else from the reply's text. Throws the latter's error when both fail.
  Reading parse_ollama_reply() const {
    if (auto found = parse_through_chain()) return *found;
    return noting_failure([&] { return read_ollama_reply(); },
                          [](const Error& error) { log::error("备用解析方法也失败: {}", error); });
  }

  // Yields nullopt on failure, so that parse_ollama_reply can go on to its second way.
  std::optional<Reading> parse_through_chain() const {
    return attempt([&] { return Reading{vetted(Classification(send_through_parser())), true}; },
                   [](const Error& error) {
                     log::error("Ollama完整链式调用失败，尝试直接解析模型输出: {}", error);
                   });
  }

  // Asks the model a second time, as the chain's failure leaves no reply text to work on. The
  // cleaned reply is kept outside the reader so that the log can quote it.
  Reading read_ollama_reply() const {
    const Text reply = clean_llm_response(reply_text(prompt_.send(client_, fields())));
    return noting_failure(
        [&] { return read_json_classification(reply, language_); },
        [&](const Error& error) { log::error("JSON解析失败: {}，原始文本: {}", error, reply); });
  }

  Client client_;
  // Must stay declared above prompt_: members are initialised in declaration order, and the
  // prompt's initialiser reads the language.
  Language language_;
  Text text_;
  ChatPrompt prompt_;
  py::object parser_;
};

}  // namespace

Reading read_classification(const Subject& subject, const Client& client) {
  const Inquiry inquiry(subject, client);
  if (auto found = client.is_ollama() ? inquiry.ask_ollama() : inquiry.ask_chat_model()) {
    return *found;
  }
  // The false flag tells callers that no reply named this category, which the low confidence alone
  // would not show.
  return {Classification::of_file(kDefaultCategory.in(subject.language.or_chinese()),
                                  kGeneralSubcategory, kFailureConfidence),
          false};
}

Classification classify_document(const Subject& subject, const Client& client) {
  return read_classification(subject, client).classification;
}

Classification classify_with_prompt_priority(const Subject& subject, const Client& client,
                                             const py::object& refined_info) {
  if (!subject.custom_prompt || subject.custom_prompt->is_blank()) {
    return classify_document(subject, client);
  }
  // The host function takes a path, so a missing filename goes in as "unknown_file".
  return Classification(host::kClassifyWithPriority.load()(
      "file_path"_a = has_text(subject.filename) ? *subject.filename : Text("unknown_file"),
      "content"_a = subject.content, "llm"_a = client.object(),
      "custom_prompt"_a = subject.custom_prompt,
      "reference_items"_a = subject.reference_items.switches, "existing_categories"_a = py::none(),
      "language"_a = subject.language.name, "refined_info"_a = refined_info));
}

}  // namespace ai
