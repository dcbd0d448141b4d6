#include "folders/scan.h"

#include "support/paths.h"

namespace ai {

py::list scan_folder_structure(const Text& root) {
  py::list folders;
  if (!path::is_folder(root)) return folders;
  for (const py::handle listing : import_module("os").attr("walk")(root)) {
    const Text parent = listing[py::int_(0)];
    const std::vector<Text> names = texts(listing[py::int_(1)]);
    if (names.empty()) continue;
    const Text prefix = parent == root ? Text() : path::os_path().attr("relpath")(parent, root);
    for (const Text& name : names) {
      folders.append(py::dict("folder_path"_a = path::join(parent, name), "folder_name"_a = name,
                              "relative_path"_a = path::join(prefix, name),
                              "parent_path"_a = parent));
    }
  }
  return folders;
}

}  // namespace ai
