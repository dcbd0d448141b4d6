#include "duplicates/bindings.h"

#include "duplicates/content_hash.h"
#include "duplicates/filter.h"

namespace ai {

void declare_duplicates(Exports& exports) {
  exports.function(
      {"calculate_content_hash", {param::text("file_path"), param::integer("timeout", 30)}},
      [](const Arguments& args) { return ContentHasher().hash(args.text("file_path")); });
  exports.function({"deduplicate_files_by_content",
                    {param::list("files_to_process"), param::optional("progress_callback")}},
                   [](const Arguments& args) {
                     return deduplicate_files_by_content(
                         args.list("files_to_process"),
                         ProgressCallback(args["progress_callback"]));
                   });
  exports.function(
      {"select_file_to_keep", {param::list("duplicate_files")}}, [](const Arguments& args) {
        return require_result(select_file_to_keep(args.list("duplicate_files")), PyDict_Type);
      });
}

}  // namespace ai
