#include "pipeline/bindings.h"

#include "loading/bindings.h"
#include "pipeline/file_info.h"
#include "pipeline/single_file.h"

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
                .progress_callback = ProgressCallback(args["progress_callback"]),
                .total_files = args.integer("total_files")};
  return process_single_file(FileEntry(args["file_info"]), Client(args["llm"]), options, ledger)
      .record();
}

}  // namespace

void declare_pipeline(Exports& exports) {
  exports.function({"process_single_file", single_file_parameters()}, call_single_file);
  exports.function({"get_file_info", {param::text("file_path")}},
                   [](const Arguments& args) { return get_file_info(args.text("file_path")); });
}

}  // namespace ai
