#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "loading/readers.h"
#include "loading/substitutes.h"
#include "support/error.h"

namespace ai {
namespace {

Text visible_text(const Text& markup) {
  const py::object soup = globals::kBeautifulSoup.get()(markup, "html.parser");
  for (const py::handle element : soup(std::array{"script", "style"})) element.attr("extract")();
  return soup.attr("get_text")();
}

// Two blanks in a row end a phrase, as a line's end does.
Text one_phrase_a_line(const Text& text) {
  std::vector<Text> phrases;
  for (const Text& line : texts(text.replace("  ", "\n").attr("splitlines")())) {
    if (!line.is_blank()) phrases.push_back(line.strip());
  }
  return Text("\n").join(phrases);
}

Text html_text(const Text& path) { return one_phrase_a_line(visible_text(path::read_text(path))); }

const apart::Reading kHtmlText{"html", html_text};

}  // namespace

Text read_html(const Source& source) {
  const auto read = [&] {
    Text text = source.within_budget(kHtmlText(source.path));
    source.log_completion("HTML", "BeautifulSoup", text);
    return text;
  };
  return attempt(read, [&](const Error& error) {
    log::error("处理HTML文件时出错: {}", error);
    log::info("HTML文件识别失败 - 文件路径: {}, 识别方式: BeautifulSoup, 错误信息: {}", source.path,
              error);
    return fmt(substitutes::kHtml, error);
  });
}

}  // namespace ai
