/*
 * Asks the model for a file name and deals with answers that avoid giving one. ask_for_name
 * chooses a prompt, fills in its fields and checks the cleaned reply; a wish for no change leads
 * to insist, which asks again with a shorter prompt, and another evasion leads back to the stem.
 * An error in the first request reaches the caller, while one in the second is caught and replaced
 * by a prefixed stem. The caller still has to make the result fit for a file name.
 */
#include "rename/request.h"

#include "core/file_types.h"
#include "core/log.h"
#include "llm/chat_prompt.h"
#include "llm/reply.h"
#include "llm/retry.h"
#include "rename/cleaning.h"
#include "rename/prompts.h"

namespace ai {
namespace {

constexpr Int kLoggedContentLength = 200;
constexpr Int kForcedContentLength = 500;
constexpr Int kShortestForcedName = 3;
constexpr Int kSearchedLength = 100;
constexpr std::size_t kKeywords = 3;
constexpr Int kLongestSubstitute = 15;
constexpr Bilingual kRenamedPrefix{"重命名_", "Renamed_"};

// Matched as parts of the answer and with regard to case, hence the two spellings of "no change".
constexpr std::array kChineseEvasions{"请提供",     "无法生成",  "需要更多",  "无法确定",
                                      "不清楚",     "No change", "no change", "无需更改",
                                      "不需要更改", "保持原名"};
constexpr std::array kEnglishEvasions{
    "please provide", "cannot generate", "need more",     "cannot determine",  "unclear",
    "No change",      "no change",       "keep original", "maintain original", "original name"};

bool evades(const Text& answer, Language language) {
  return answer.contains_any(language == Language::English ? kEnglishEvasions : kChineseEvasions);
}

// The user's rules win over the kind of file, so an image with rules gets the custom prompt and
// not the image one.
ChatPrompt prompt_for(const NamingRequest& request) {
  const Language language = request.language;
  if (!request.rules.empty()) {
    Text system = prompts::kCustomNamingHead.in(language) +
                  user_template(request.rules, {"content", "file_type", "文件类型"}) + "\n";
    if (request.structure.date) system += prompts::kCustomNamingDateNote.in(language);
    return {system + prompts::kCustomNamingTail.in(language),
            prompts::kCustomNamingRequest.in(language)};
  }
  if (file_type(request.extension).kind == FileKind::Image) {
    return {prompts::kImageNamingRules.in(language), prompts::kImageNamingRequest.in(language)};
  }
  return {prompts::kDocumentNamingRules.in(language), prompts::kDocumentNamingRequest.in(language)};
}

// Has to give a value to every placeholder of the chosen prompt and to those that user rules may
// hold, which is why the type is set under an English and a Chinese name. ".pdf" is passed as
// "pdf".
py::dict fields_of(const NamingRequest& request) {
  const Text file_type = request.extension.from(1);
  py::dict fields("stem"_a = request.stem, "content"_a = request.content, "file_type"_a = file_type,
                  py::arg("文件类型") = file_type);
  if (const auto& date = request.structure.date) {
    fields["date"] = date->text;
    fields["date_format"] = date->format;
    fields["remaining_text"] = request.structure.remaining_text;
  }
  return fields;
}

// The loader's heading gives every content a first word.
Text opening_words(const Text& content) {
  std::vector<Text> words = content.first(kSearchedLength).words();
  // Fewer than three words are padded with empty ones, which add nothing when joined. "Annual
  // Sales Report 2024" gives "AnnualSalesRepo": three words without spaces, cut to 15 characters.
  words.resize(kKeywords);
  return Text().join(words).first(kLongestSubstitute);
}

Text insist(const NamingRequest& request, const Client& client) {
  log::info("检测到AI返回'No change'，使用强制重命名提示词重新生成");
  const ChatPrompt prompt(prompts::kForcedNamingRules.in(request.language),
                          prompts::kForcedNamingRequest.in(request.language));
  const auto ask = [&] {
    const py::dict fields("content"_a = request.content.first(kForcedContentLength));
    Text name = before_full_stop(clean_llm_response(prompt.ask(client, fields))).strip();
    // An empty reply is caught by the length test. There is no third request: the name then comes
    // from the content.
    if (name.size() < kShortestForcedName || name.lower().contains_any({"no change", "无需更改"})) {
      log::info("强制重新生成也失败，基于内容关键词生成文件名");
      return opening_words(request.content);
    }
    log::info("强制重新生成的文件名: {}", name);
    return name;
  };
  // Any error ends here; a rate limit differs only in what is logged. The stem is cut to 15
  // characters behind the prefix.
  return attempt(ask, [&](const Error& error) {
    if (is_rate_limit(error)) {
      log::error("强制重新生成文件名时遇到速率限制，重试失败: {}", error);
    } else {
      log::error("强制重新生成文件名失败: {}", error);
    }
    return kRenamedPrefix.in(request.language) + request.stem.first(kLongestSubstitute);
  });
}

}  // namespace

Text ask_for_name(const NamingRequest& request, const Client& client) {
  const Text reply = prompt_for(request).ask(client, fields_of(request)).strip();
  log::debug("[Rename] 文件内容片段: {}...", request.content.first(kLoggedContentLength));
  log::info("[Rename] 原始响应: {}", reply);
  Text answer = clean_llm_response(reply);
  log::info("[Rename] 清理后的文件名: {}", answer);
  if (!evades(answer, request.language)) return answer;

  log::info("生成的文件名包含问题短语: {}，尝试重新生成", answer);
  // Evasions outside this list, such as "unclear", are not asked again. Their answer is dropped
  // for the stem, which Proposal::make recognises as unchanged and replaces.
  const bool wants_no_change =
      answer.lower().contains_any({"no change", "无需更改", "不需要更改", "保持原名"});
  return wants_no_change ? insist(request, client) : request.stem;
}

}  // namespace ai
