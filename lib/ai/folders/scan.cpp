/*
 * Records subfolders from their parent's os.walk listing, so the root itself gets no entry.
 */
#include "folders/scan.h"

#include "support/paths.h"

namespace ai {

py::list scan_folder_structure(const Text& root) {
  py::list folders;
  if (!path::is_folder(root)) return folders;
  for (const py::handle listing : import_module("os").attr("walk")(root)) {
    const auto [parent, names, files] = unpack<3>(listing);
    if (!truthy(names)) continue;
    // For the root, relpath would give ".", which would then lead the relative path of each direct
    // child.
    const Text prefix = parent.equal(root) ? Text() : path::os_path().attr("relpath")(parent, root);
    for (const Text& name : texts(names)) {
      folders.append(py::dict("folder_path"_a = path::join(parent, name), "folder_name"_a = name,
                              "relative_path"_a = path::join(prefix, name),
                              "parent_path"_a = parent));
    }
  }
  return folders;
}

}  // namespace ai
