#include "organise/output_folder.h"

#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {

std::vector<Text> get_existing_categories(const Text& output_folder) {
  return attempt([&] { return path::subfolder_names(output_folder); },
                 [](const Error& error) {
                   log::error("获取已有分类时出错: {}", error);
                   return std::vector<Text>();
                 });
}

void remove_empty_directories(const Text& root) {
  for (const Text& folder : path::folders_innermost_first(root)) {
    if (!path::is_empty_folder(folder)) continue;
    attempt(
        [&] {
          path::remove_folder(folder);
          log::info("已删除空目录: {}", folder);
        },
        [&](const Error& error) { log::error("删除目录 {} 时出错: {}", folder, error); });
  }
}

}  // namespace ai
