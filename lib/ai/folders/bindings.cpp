/*
 * Puts the folder functions within reach of Python. Each binding declares its parameters, turns
 * the checked arguments into the C++ option types, calls the function and hands back a Python
 * object. The classifiers and the batch run build their criteria through one helper, so the same
 * argument names mean the same in both. Scanning and moving take no model and stand apart.
 */
#include "folders/bindings.h"

#include "folders/run.h"
#include "folders/scan.h"
#include "folders/transfer.h"
#include "llm/bindings.h"

namespace ai {
namespace {

// Reads three arguments by name, so a function that calls this must declare custom_prompt,
// reference_items and language, as both parameter lists below do.
FolderCriteria criteria(const Arguments& args) {
  return {.custom_prompt = args.optional_text("custom_prompt"),
          .reference_items = {args["reference_items"]},
          .language = {args.text("language")}};
}

// The function is a template argument, so each instance is a plain function without captures and
// both classifiers share one conversion.
template <Classification (*kClassify)(const Folder&, const FolderCriteria&, const Client&)>
py::object call_classifier(const Arguments& args) {
  const Folder folder{args.text("folder_name"), args.optional_text("relative_path")};
  return kClassify(folder, criteria(args), Client(args["llm"])).record();
}

void declare_classifiers(Exports& exports) {
  const Parameters parameters{
      param::text("folder_name"),
      param::any("llm"),
      param::optional_text("custom_prompt"),
      param::optional_text("relative_path"),
      param::optional_dict("reference_items"),
      param::text("language", "Chinese"),
  };
  exports.function({"classify_folder", parameters}, call_classifier<classify_folder>);
  exports.function({"safe_classify_folder", parameters}, call_classifier<safe_classify_folder>);
}

void declare_run(Exports& exports) {
  // Joined from three lists so that the model's parameters stand between reference_items and
  // max_workers. Moving a piece would change the declared order.
  const Parameters parameters =
      Parameters{param::list("folders_to_process"), param::text("output_base_dir"),
                 param::optional_text("custom_prompt"), param::optional_dict("reference_items")} +
      model_parameters() +
      Parameters{param::integer("max_workers", 4), param::optional("progress_callback"),
                 param::text("language", "Chinese")};
  exports.function({"process_folder_classification", parameters}, [](const Arguments& args) {
    const FolderRunOptions options{
        .output_folder = args.text("output_base_dir"),
        .model = model_settings(args),
        .criteria = criteria(args),
        .max_workers = args.integer("max_workers"),
        .progress_callback = ProgressCallback(args["progress_callback"])};
    // Folders that could not be classified are entries in this dict, with their error text, and do
    // not raise.
    return process_folder_classification(args.list("folders_to_process"), options).dict();
  });
}

void declare_disk_access(Exports& exports) {
  exports.function(
      {"scan_folder_structure", {param::text("root_path")}},
      [](const Arguments& args) { return scan_folder_structure(args.text("root_path")); });
  exports.function({"move_or_copy_folders",
                    {param::dict("organized_folders"), param::text("output_base_dir"),
                     param::any("is_copy", false), param::optional("progress_callback")}},
                   [](const Arguments& args) {
                     // The plan is rebuilt from the caller's dict, so Python code may edit the
                     // result of a run before passing it here. Without is_copy the folders are
                     // moved.
                     return move_or_copy_folders(
                         Plan(args.dict("organized_folders"), kFolderPlan),
                         {.output_folder = args.text("output_base_dir"),
                          .is_copy = args.flag("is_copy"),
                          .progress_callback = ProgressCallback(args["progress_callback"])});
                   });
}

}  // namespace

void declare_folders(Exports& exports) {
  declare_classifiers(exports);
  declare_run(exports);
  declare_disk_access(exports);
}

}  // namespace ai
