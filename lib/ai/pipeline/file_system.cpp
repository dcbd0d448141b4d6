#include "pipeline/file_system.h"

#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

py::object os(const char* function) { return import_module("os").attr(function); }

bool is_link(const Text& path) {
  return truthy(path::os_path().attr("islink")(path)) ||
         truthy(path::os_path().attr("isjunction")(path));
}

// The paths of the folders that really lie in `folder`; none when it cannot be read.
std::vector<Text> real_subfolders(const Text& folder) {
  std::vector<Text> paths;
  catching(
      PyExc_OSError,
      [&] {
        for (const Text& name : subfolder_names(folder)) {
          if (Text path = path::join(folder, name); !is_link(path)) paths.push_back(path);
        }
      },
      kIgnoreError);
  return paths;
}

// Every folder below `root`, each after those inside it. Not `os.walk`, which enters junctions.
std::vector<Text> innermost_first(const Text& root) {
  std::vector<Text> folders;
  for (std::vector<Text> unread{root}; !unread.empty();) {
    const std::vector<Text> children = real_subfolders(unread.back());
    unread.pop_back();
    unread.insert(unread.end(), children.begin(), children.end());
    folders.insert(folders.end(), children.rbegin(), children.rend());
  }
  std::ranges::reverse(folders);
  return folders;
}

}  // namespace

std::vector<Text> subfolder_names(const Text& folder) {
  std::vector<Text> names = texts(os("listdir")(folder));
  std::erase_if(names,
                [&](const Text& name) { return !path::is_folder(path::join(folder, name)); });
  return names;
}

std::vector<Text> get_existing_categories(const Text& output_folder) {
  return attempt([&] { return subfolder_names(output_folder); },
                 [](const Error& error) {
                   log::error("获取已有分类时出错: {}", error);
                   return std::vector<Text>();
                 });
}

py::dict get_file_info(const Text& file_path) {
  const py::object status = os("stat")(file_path);
  return py::dict("content"_a = "", "filetype"_a = path::extension(file_path),
                  "filesize"_a = status.attr("st_size"), "ctime"_a = status.attr("st_ctime"),
                  "filename"_a = path::stem(file_path));
}

void remove_empty_directories(const Text& root) {
  for (const Text& folder : innermost_first(root)) {
    if (truthy(os("listdir")(folder))) continue;
    attempt(
        [&] {
          os("rmdir")(folder);
          log::info("已删除空目录: {}", folder);
        },
        [&](const Error& error) { log::error("删除目录 {} 时出错: {}", folder, error); });
  }
}

}  // namespace ai
