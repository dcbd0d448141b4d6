/*
 * Exposes the renaming functions to Python. Each entry pairs a parameter list with a lambda that
 * turns the parsed arguments into a Client and C++ options, then calls the function that does the
 * work. rename_parameters declares what the entries share and rename_options reads its part back,
 * so a name changed in one must be changed in the other. declare_rename registers the entries on
 * the Exports it is given.
 */
#include "rename/bindings.h"

#include "loading/bindings.h"
#include "rename/batch.h"
#include "rename/result.h"
#include "rename/structure.h"

namespace ai {
namespace {

// What the three entries share, around the parameters that each has of its `own`.
Parameters rename_parameters(const Parameter& files, const Parameters& own = {}) {
  // The script-side defaults are read from a default-built RenameOptions, so a new default in the
  // struct reaches Python without an edit here.
  const RenameOptions defaults;
  return Parameters{
             files,
             param::any("llm"),
             param::text("api_key"),
             param::any("is_local"),
             param::text("custom_prompt", defaults.custom_prompt),
             param::integer("max_chars", defaults.load.max_chars),
             param::any("keep_extension", defaults.keep_extension),
             param::any("image_recognition_method", defaults.load.image_recognition_method)} +
         own + Parameters{param::text("language", defaults.language.name)} +
         online_model_parameters();
}

// Takes the load options by value because max_chars is written over whatever the caller's loader
// function has put there. File metadata is not set here: an entry that has it adds it afterwards.
RenameOptions rename_options(const Arguments& args, LoadOptions load) {
  load.max_chars = args.integer("max_chars");
  return {.load = std::move(load),
          .custom_prompt = args.text("custom_prompt"),
          .keep_extension = args.flag("keep_extension"),
          .language = {args.text("language")}};
}

void declare_names(Exports& exports) {
  exports.function({"_extract_filename_structure", {param::text("filename")}},
                   [](const Arguments& args) {
                     return extract_filename_structure(args.text("filename")).to_dict();
                   });
  // The extras of this entry follow the shared list, while the other two entries pass theirs as
  // `own`, which puts them before "language".
  const Parameters parameters =
      rename_parameters(param::text("file_path")) +
      Parameters{param::optional_dict("file_metadata"), param::optional_text("moonshot_key"),
                 param::optional_dict("doubao_info")};
  exports.function({"rename_file_by_content", parameters}, [](const Arguments& args) {
    // This entry, which also takes moonshot_key and doubao_info, goes through load_options; the
    // two without them use basic_load_options.
    RenameOptions options = rename_options(args, load_options(args));
    // The other entries leave the metadata at None, and then no date is put in front of a name.
    options.file_metadata = args["file_metadata"];
    return rename_file_by_content(args.text("file_path"), Client(args["llm"]), options);
  });
}

void declare_single(Exports& exports) {
  // file_index counts from 0. With total_files left at 0, rename_single_file reports no progress.
  const Parameters parameters =
      rename_parameters(param::text("file_path"),
                        {param::optional("progress_callback"), param::integer("file_index", 0),
                         param::integer("total_files", 0)});
  exports.function({"rename_single_file_thread_safe", parameters}, [](const Arguments& args) {
    return rename_single_file(args.text("file_path"), Client(args["llm"]),
                              rename_options(args, basic_load_options(args)),
                              {args.integer("file_index"), args.integer("total_files")},
                              ProgressCallback(args["progress_callback"]));
  });
}

void declare_batch(Exports& exports) {
  // The 5 for max_workers stands here and in BatchOptions; change both together.
  const Parameters parameters =
      rename_parameters(param::list("file_paths"),
                        {param::integer("max_workers", 5), param::optional("progress_callback"),
                         param::optional("status_callback")});
  exports.function({"rename_files_batch", parameters}, [](const Arguments& args) {
    return rename_files_batch(args.list("file_paths"), Client(args["llm"]),
                              {.rename = rename_options(args, basic_load_options(args)),
                               .max_workers = args.integer("max_workers"),
                               .progress_callback = ProgressCallback(args["progress_callback"]),
                               .status_callback = args["status_callback"]});
  });
}

}  // namespace

void declare_rename(Exports& exports) {
  declare_names(exports);
  declare_single(exports);
  declare_batch(exports);
}

}  // namespace ai
