#include "pipeline/bindings.h"

#include "loading/bindings.h"
#include "pipeline/category_name.h"
#include "pipeline/file_system.h"
#include "pipeline/name_merge.h"
#include "pipeline/single_file.h"
#include "pipeline/synonyms.h"

namespace ai {
namespace {

// `output_base_dir` and `max_retries` are accepted for the host's sake, and never read.
Parameters single_file_parameters() {
  return Parameters{param::dict("file_info"),
                    param::any("llm"),
                    param::text("api_key"),
                    param::any("is_local"),
                    param::any("match_existing"),
                    param::list("existing_categories"),
                    param::text("custom_prompt"),
                    param::any("image_recognition_method"),
                    param::set("processed_files"),
                    param::any("processed_files_lock"),
                    param::optional("progress_callback"),
                    param::integer("total_files", 0),
                    param::optional_text("output_base_dir"),
                    param::optional_dict("reference_items"),
                    param::integer("max_retries", 3),
                    param::real("retry_delay", 1.0),
                    param::text("language", "Chinese"),
                    param::any("enable_cache", true)} +
         recognition_parameters();
}

py::dict call_single_file(const Arguments& args) {
  const FileOptions options{.load = load_options(args),
                            .match_existing = HostFlag(args["match_existing"]),
                            .existing_categories = args.list("existing_categories"),
                            .custom_prompt = args.text("custom_prompt"),
                            .reference_items = {args["reference_items"]},
                            .language = {args.text("language")},
                            .retry_delay = args.real("retry_delay"),
                            .use_cache = HostFlag(args["enable_cache"])};
  Ledger ledger{.classified_paths = args["processed_files"],
                .lock = args["processed_files_lock"],
                .progress_callback = args["progress_callback"],
                .total_files = args.integer("total_files")};
  return process_single_file(FileEntry(args["file_info"]), Client(args["llm"]), options, ledger)
      .record();
}

void declare_category_names(Exports& exports) {
  exports.value("_FILE_TYPE_SYNONYMS", make_file_type_synonyms);
  exports.function({"_extract_category_core", {param::text("name")}},
                   [](const Arguments& args) { return CategoryName(args.text("name")).core(); });
  exports.function({"_get_synonym_group", {param::text("name")}}, [](const Arguments& args) {
    return CategoryName(args.text("name")).synonym_group();
  });
  exports.function(
      {"_match_existing_category", {param::text("new_name"), param::dict("existing_dict")}},
      [](const Arguments& args) {
        return match_existing_category(args.text("new_name"), args.dict("existing_dict"));
      });
  exports.function({"_post_merge_categories", {param::dict("organized_files")}},
                   [](const Arguments& args) {
                     const Plan plan(args.dict("organized_files"), kForgivingFilePlan);
                     post_merge_categories(plan);
                     return plan.dict();
                   });
}

void declare_file_system(Exports& exports) {
  exports.function(
      {"get_existing_categories", {param::text("output_dir")}},
      [](const Arguments& args) { return get_existing_categories(args.text("output_dir")); });
  exports.function({"get_file_info", {param::text("file_path")}},
                   [](const Arguments& args) { return get_file_info(args.text("file_path")); });
  exports.function({"remove_empty_directories", {param::text("directory")}},
                   [](const Arguments& args) { remove_empty_directories(args.text("directory")); });
}

}  // namespace

void declare_pipeline(Exports& exports) {
  exports.function({"process_single_file", single_file_parameters()}, call_single_file);
  declare_category_names(exports);
  declare_file_system(exports);
}

}  // namespace ai
