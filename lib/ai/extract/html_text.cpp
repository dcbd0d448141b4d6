#include "extract/html_text.h"

#include "core/globals.h"
#include "support/function.h"
#include "support/globals.h"

namespace ai {
namespace {

constexpr std::array kHiddenElements{"script", "style"};
constexpr std::array kLineElements{"p",  "div", "br", "h1", "h2", "h3",
                                   "h4", "h5",  "h6", "li", "tr"};

py::object tokenizer_class() { return import_from("html.parser", "HTMLParser"); }

// The extractor's state is its instance's: `parts`, the pieces of text, and `_skip`, which is
// true within a script or a style.

void initialise(const Arguments& args) {
  const py::object self = args["self"];
  tokenizer_class().attr("__init__")(self);
  self.attr("parts") = py::list();
  self.attr("_skip") = false;
}

void start_element(const Arguments& args) {
  if (args.text("tag").is_one_of(kHiddenElements)) args["self"].attr("_skip") = true;
}

void end_element(const Arguments& args) {
  const py::object self = args["self"];
  const Text tag = args.text("tag");
  if (tag.is_one_of(kHiddenElements)) self.attr("_skip") = false;
  if (tag.is_one_of(kLineElements)) self.attr("parts").attr("append")("\n");
}

void take_text(const Arguments& args) {
  const py::object self = args["self"];
  if (!truthy(self.attr("_skip"))) self.attr("parts").attr("append")(args["data"]);
}

Text joined_text(const Arguments& args) {
  return Text().join(texts(args["self"].attr("parts"))).strip();
}

}  // namespace

py::object make_html_text_extractor_class() {
  const Parameter self = param::any("self");
  return make_class(
      "_HTMLTextExtractor", nullptr,
      {
          make_function({"__init__", {self}}, initialise),
          make_function({"handle_starttag", {self, param::any("tag"), param::any("attrs")}},
                        start_element),
          make_function({"handle_endtag", {self, param::any("tag")}}, end_element),
          make_function({"handle_data", {self, param::any("data")}}, take_text),
          make_function({"get_text", {self}}, joined_text),
      },
      tokenizer_class());
}

Text strip_html_tags(const Text& html) {
  const py::object extractor = globals::kHtmlTextExtractor.get()();
  extractor.attr("feed")(html);
  return extractor.attr("get_text")();
}

}  // namespace ai
