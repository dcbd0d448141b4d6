/*
 * Turns a folder's name, path and the user's wishes into one system message and one request, and
 * the model's answer into a classification. The same messages are sent up to two ways: first for
 * structured output, then, if that gives no usable record, for plain text that the reply reader
 * parses. An error in the second step ends in the fallback category. The limited variant wraps
 * this whole sequence, so its time covers both steps and their retries.
 */
#include "folders/classifier.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/time_limit.h"
#include "folders/prompts.h"
#include "folders/reply.h"
#include "llm/retry.h"
#include "support/unicode.h"

namespace ai {
namespace {

constexpr Bilingual kOtherCategory{"其他", "Other"};
// Lower than the 0.5 that the reply reader gives when a reply states no confidence.
constexpr double kFailureConfidence = 0.3;
constexpr Int kFolderSeconds = 600;

// The names of the switches that are on. "custom_prompt" is left out because its text has a
// section of its own in the prompt: {"date": true, "size": false, "custom_prompt": true} gives
// just "date".
std::vector<Text> enabled_dimensions(const ReferenceItems& items) {
  std::vector<Text> names;
  if (!items.given()) return names;
  for (const py::object& name : elements(items.switches)) {
    if (truthy(items.switches[name]) && !name.equal(Text("custom_prompt"))) {
      names.emplace_back(name);
    }
  }
  return names;
}

Text system_prompt(const Folder& folder, const FolderCriteria& criteria, Language language) {
  Text prompt = prompts::kFolderRules.in(language);
  if (const auto names = enabled_dimensions(criteria.reference_items); !names.empty()) {
    prompt += prompts::kFolderReferenceLabel.in(language) + Text(", ").join(names);
  }
  if (criteria.custom_prompt && !criteria.custom_prompt->is_blank()) {
    prompt += prompts::kFolderCustomLabel.in(language) + criteria.custom_prompt->strip();
  }
  prompt += prompts::kFolderNameLabel.in(language) + folder.name;
  if (has_text(folder.relative_path)) {
    prompt += prompts::kFolderPathLabel.in(language) + *folder.relative_path;
  }
  return prompt;
}

// Gives nothing both when the call fails and when the record lacks a category or subcategory;
// either way the caller goes on to the plain reply.
std::optional<Classification> ask_for_record(const Client& client, const py::list& messages) {
  const auto ask = [&]() -> std::optional<Classification> {
    const py::object structured =
        client.object().attr("with_structured_output")(globals::kFolderClassification.get());
    const py::object record =
        retry_on_rate_limit([&] { return structured.attr("invoke")(messages); });
    const bool usable = truthy(record) && find_attribute(record, "category") &&
                        find_attribute(record, "subcategory");
    return usable ? std::optional(Classification(record)) : std::nullopt;
  };
  // Both branches fall back alike and differ only in the log line, which tells an endpoint without
  // structured output from other failures.
  return attempt(ask, [](const Error& error) {
    if (error.text().lower().contains_any({"response_format", "unavailable"})) {
      log::warning("结构化输出不支持，降级为手动解析: {}", error);
    } else {
      log::warning("结构化输出失败，尝试降级: {}", error);
    }
  });
}

}  // namespace

Classification classify_folder(const Folder& folder, const FolderCriteria& criteria,
                               const Client& client) {
  const Language language = criteria.language.or_english();
  const Text other = kOtherCategory.in(language);
  const Text system = system_prompt(folder, criteria, language);
  const Text request = prompts::kFolderRequestHead.in(language) + folder.name +
                       prompts::kFolderRequestTail.in(language);
  const auto classify = [&] {
    py::list messages;
    // Python stands lone surrogates in for undecodable bytes of file names, and those cannot be
    // encoded as UTF-8 for a request. The fallback below keeps the name as given.
    messages.append(globals::kSystemMessage.get()("content"_a = without_surrogates(system)));
    messages.append(globals::kHumanMessage.get()("content"_a = without_surrogates(request)));
    if (auto record = ask_for_record(client, messages)) return *record;
    return read_folder_classification(client.ask(messages).strip(),
                                      {.category = other, .subcategory = folder.name});
  };
  return attempt(classify, [&](const Error& error) {
    log::error("文件夹分类失败 {}: {}", folder.name, error);
    return Classification::of_folder(other, folder.name, kFailureConfidence);
  });
}

Classification safe_classify_folder(const Folder& folder, const FolderCriteria& criteria,
                                    const Client& client) {
  if (client.is_local()) return classify_folder(folder, criteria, client);
  // The work captures copies, so it does not depend on the caller's arguments once the limit has
  // passed. The TimeoutError arises outside classify_folder's own handler, so it reaches the
  // caller and does not become "Other".
  return Classification(call_with_time_limit("_classify_with_timeout", kFolderSeconds, [=] {
    return classify_folder(folder, criteria, client).record();
  }));
}

}  // namespace ai
