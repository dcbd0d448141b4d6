#include "extract/html_text.h"

#include "support/function.h"

namespace ai {
namespace {

constexpr std::array kHiddenElements{"script", "style"};
constexpr std::array kLineElements{"p",  "div", "br", "h1", "h2", "h3",
                                   "h4", "h5",  "h6", "li", "tr"};

// Receives the tokenizer's events.
class HtmlTextExtractor {
 public:
  void handle_starttag(const Text& tag) {
    if (tag.is_one_of(kHiddenElements)) skip_ = true;
  }

  void handle_endtag(const Text& tag) {
    if (tag.is_one_of(kHiddenElements)) skip_ = false;
    if (tag.is_one_of(kLineElements)) parts_.emplace_back("\n");
  }

  void handle_data(const Text& data) {
    if (!skip_) parts_.push_back(data);
  }

  Text text() const { return Text().join(parts_).strip(); }

 private:
  std::vector<Text> parts_;
  bool skip_ = false;
};

}  // namespace

Text strip_html_tags(const Text& html) {
  // Shared, because an error's traceback keeps the tokenizer and its handlers alive.
  const auto extractor = std::make_shared<HtmlTextExtractor>();
  const py::object tokenizer = import_from("html.parser", "HTMLParser")();
  const auto on = [&](const char* event, void (HtmlTextExtractor::*handle)(const Text&)) {
    tokenizer.attr(event) = make_function(
        {event, {param::any("text"), param::optional("attrs")}},
        [extractor, handle](const Arguments& args) { (*extractor.*handle)(args.text("text")); });
  };
  on("handle_starttag", &HtmlTextExtractor::handle_starttag);
  on("handle_endtag", &HtmlTextExtractor::handle_endtag);
  on("handle_data", &HtmlTextExtractor::handle_data);
  tokenizer.attr("feed")(html);
  return extractor->text();
}

}  // namespace ai
