#include "llm/matcher.h"

#include "core/log.h"
#include "llm/chat_prompt.h"
#include "llm/prompts.h"
#include "llm/reply.h"
#include "llm/retry.h"

namespace ai {
namespace {

ChatPrompt matching_prompt(const Subject& subject, Language language) {
  const Text note =
      subject.note(prompts::kMatcherNameOnlyNote, prompts::kMatcherNameAndContentNote);
  Text request = prompts::kMatcherRequest.in(language);
  if (has_text(subject.custom_prompt)) {
    request = prompts::kMatcherCustomHead.in(language) +
              user_template(*subject.custom_prompt, {"content", "categories"}) + "\n\n" + request;
  }
  return {prompts::kMatcherRules.in(language) + note, request};
}

}  // namespace

Text text_to_match(const Subject& subject) {
  if (!subject.shows_filename()) return subject.content;
  const Text name_line = "文件名：" + *subject.filename;
  return subject.reference_items.uses_content() ? name_line + "\n\n" + subject.content : name_line;
}

Text match_existing_categories(const Subject& subject, const py::list& categories,
                               const Client& client) {
  const Language language = subject.language.or_chinese();
  const Text text = text_to_match(subject);
  if (text.empty()) {
    log::info("警告：没有提供有效的分析内容，无法进行匹配");
    return kNoMatch.in(language);
  }
  const ChatPrompt prompt = matching_prompt(subject, language);
  return attempt(
      [&] {
        const py::dict fields("content"_a = text,
                              "categories"_a = Text("\n").join(texts(categories)));
        return clean_llm_response(prompt.ask(client, fields));
      },
      [&](const Error& error) {
        if (is_rate_limit(error)) {
          log::error("匹配分类时遇到速率限制错误，重试失败: {}", error);
        } else {
          log::error("匹配分类时出错: {}", error);
        }
        return kNoMatch.in(language);
      });
}

}  // namespace ai
