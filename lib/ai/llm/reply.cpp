#include "llm/reply.h"

#include "support/regex.h"
#include "support/unicode.h"

namespace ai {
namespace {

// The group takes all that follows an unclosed tag, to be kept. Else the search would run to the
// end again from each later tag, holding the GIL.
constexpr Regex kThinkBlock{R"((?is)<think>.*?</think>|(<think>.*))"};
constexpr Regex kThinkingBlock{R"((?is)<thinking>.*?</thinking>|(<thinking>.*))"};
constexpr Regex kLanguageTagLine{R"([ \t]*[A-Za-z0-9_]+[ \t\r]*\n(?=\s*\S))"};
constexpr Regex kListMarker{R"(^(?:[.\-*+\s]|\d{1,2}\.(?!\d))*)"};

// Each may stand once at the start, in this order.
constexpr std::array kLabels{
    Regex{R"(^文件名[：:]\s*)"},       Regex{R"(^新文件名[：:]\s*)"},
    Regex{R"(^输出[：:]\s*)"},         Regex{R"(^结果[：:]\s*)"},
    Regex{R"(^命名[：:]\s*)"},         Regex{R"(^建议[：:]\s*)"},
    Regex{R"(^生成[：:]\s*)"},         Regex{R"(^答案[：:]\s*)"},
    Regex{R"(^文件[：:]\s*)"},         Regex{R"(^名称[：:]\s*)"},
    Regex{R"((?i)^Filename[：:]\s*)"}, Regex{R"((?i)^New filename[：:]\s*)"},
    Regex{R"((?i)^Output[：:]\s*)"},   Regex{R"((?i)^Result[：:]\s*)"},
    Regex{R"((?i)^Name[：:]\s*)"},     Regex{R"((?i)^File[：:]\s*)"},
};

// These count anywhere in the line: the answer is what follows the last one.
constexpr Regex kChineseNameLabel{"文件名[：:]"};
constexpr Regex kEnglishNameLabel{"(?i)Filename[：:]"};

Text without_labels(Text line) {
  for (const Regex& label : kLabels) line = label.remove(line);
  line = kChineseNameLabel.split(line).back();
  if (line.contains_any({"Filename:", "Filename："})) line = kEnglishNameLabel.split(line).back();
  return line;
}

}  // namespace

Text reply_text(const py::object& reply) {
  return without_surrogates(Text::check_(reply) ? Text(reply) : Text(reply.attr("content")));
}

Text without_reasoning(const Text& reply) {
  return kThinkingBlock.replace(kThinkBlock.replace(reply, R"(\1)"), R"(\1)");
}

Text inside_code_fence(const Text& reply) {
  const Text fence = "```";
  const Text json = "json";
  const auto json_opening = reply.find(fence + json);
  const auto opening = json_opening ? json_opening : reply.find(fence);
  if (!opening) return reply;
  const Text inside = reply.from(*opening + fence.size()).before(fence);
  if (const auto tag = kLanguageTagLine.match(inside)) return inside.from(tag->end()).strip();
  return inside.from(json_opening ? json.size() : 0).strip();
}

Text clean_llm_response(const Text& reply) {
  Text answer = inside_code_fence(without_reasoning(reply).strip());
  if (answer.starts_with("{")) return answer;
  const Text line = answer.before("\n").strip().strip("\"'");
  return without_labels(kListMarker.remove(line)).strip();
}

}  // namespace ai
