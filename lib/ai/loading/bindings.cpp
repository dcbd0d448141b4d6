#include "loading/bindings.h"

#include "core/globals.h"
#include "loading/metadata.h"
#include "loading/time_limit.h"
#include "support/globals.h"

namespace ai {
namespace {

Parameters leading_parameters() {
  const LoadOptions defaults;
  return {param::text("file_path"), param::integer("max_chars", defaults.max_chars),
          param::text("api_key", defaults.api_key), param::any("is_local", defaults.is_local),
          param::any("image_recognition_method", defaults.image_recognition_method)};
}

LoadOptions options_with_budget(const Arguments& args) {
  LoadOptions options = load_options(args);
  options.max_chars = args.integer("max_chars");
  return options;
}

py::list as_documents(const std::optional<Text>& text) {
  py::list documents;
  if (text) documents.append(globals::kDocument.get()("page_content"_a = *text));
  return documents;
}

void declare_loader(Exports& exports) {
  exports.function(
      {"load_document", leading_parameters() + recognition_parameters(),
       "根据文件扩展名加载文档的前N个字符"},
      [](const Arguments& args) {
        return as_documents(load_document(args.text("file_path"), options_with_budget(args)));
      });
  exports.function({"get_file_metadata", {param::text("file_path")}, "获取文件基本元数据信息"},
                   [](const Arguments& args) { return get_file_metadata(args.text("file_path")); });
}

void declare_time_limit(Exports& exports) {
  const Parameters limit{param::integer("timeout", 30), param::any("use_dynamic_timeout", true)};
  exports.function({"get_dynamic_timeout", {param::text("file_path")}}, [](const Arguments& args) {
    return get_dynamic_timeout(args.text("file_path"));
  });
  exports.function(
      {"load_document_with_timeout", leading_parameters() + limit + recognition_parameters()},
      [](const Arguments& args) {
        std::optional<Int> seconds;
        if (!args.flag("use_dynamic_timeout")) seconds = args.integer("timeout");
        return as_documents(
            load_document_with_timeout(args.text("file_path"), options_with_budget(args), seconds));
      });
}

}  // namespace

void declare_loading(Exports& exports) {
  declare_loader(exports);
  declare_time_limit(exports);
}

Parameters online_model_parameters() {
  return {param::optional_text("online_model"), param::optional_text("api_base"),
          param::optional_text("model_name")};
}

Parameters recognition_parameters() {
  return online_model_parameters() +
         Parameters{param::optional_text("moonshot_key"), param::optional_dict("doubao_info")};
}

LoadOptions basic_load_options(const Arguments& args) {
  return {.api_key = args.optional_text("api_key").value_or(Text()),
          .is_local = HostFlag(args["is_local"]),
          .image_recognition_method = args["image_recognition_method"],
          .online_model = args.optional_text("online_model"),
          .api_base = args.optional_text("api_base"),
          .model_name = args.optional_text("model_name")};
}

LoadOptions load_options(const Arguments& args) {
  LoadOptions options = basic_load_options(args);
  options.moonshot_key = args.optional_text("moonshot_key");
  options.doubao_info = args["doubao_info"];
  return options;
}

}  // namespace ai
