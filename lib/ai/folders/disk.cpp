#include "folders/disk.h"

#include "support/error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/regex.h"

namespace ai::disk {
namespace {

// Windows drops a name's trailing dots and blanks, so ".. " is as bad as "..".
constexpr Regex kLeadsElsewhere{R"([/\\]|^.:|^\.\.[. ]*\Z)"};

py::object os(const char* function) { return import_module("os").attr(function); }

py::object shutil(const char* name) { return import_module("shutil").attr(name); }

bool holds(const char* test, const Text& path) { return truthy(path::os_path().attr(test)(path)); }

Text resolved(const Text& path) { return path::os_path().attr("realpath")(path); }

// Ends in a separator, so that "a/b" is no prefix of "a/bc".
Text comparable(const Text& path) { return path::os_path().attr("normcase")(path::join(path, "")); }

void refuse_own_inside(const char* verb, const Text& source, const Text& target) {
  if (!leads_into(source, target)) return;
  raise(shutil("Error"), fmt("Cannot {} a directory '{}' into itself '{}'.", verb, source, target));
}

bool crosses_volumes(const Error& error) {
  return error.attr("errno").equal(import_module("errno").attr("EXDEV"));
}

}  // namespace

bool leads_elsewhere(const Text& name) { return kLeadsElsewhere.search(name).has_value(); }

Text location(const Text& path) {
  // Not through path::absolute, which would cancel a link against the ".." that follows it.
  const py::object pieces = import_from("pathlib", "PurePath")(path);
  return path::join(resolved(Text::of(pieces.attr("parent"))), pieces.attr("name"));
}

bool same_place(const Text& one, const Text& other) {
  return comparable(location(one)) == comparable(location(other));
}

bool leads_into(const Text& folder, const Text& path) {
  return comparable(resolved(path)).starts_with(comparable(resolved(folder)));
}

Text free_path(const Text& wanted) {
  Text candidate = wanted;
  for (Int number = 1; holds("lexists", candidate); ++number) {
    candidate = fmt("{}_{}", wanted, number);
  }
  return candidate;
}

void copy_folder(const Text& source, const Text& target) {
  refuse_own_inside("copy", source, target);
  // Followed, a link could lead round in a circle or into the growing copy.
  shutil("copytree")(source, target, "symlinks"_a = true);
}

void move_folder(const Text& source, const Text& target) {
  refuse_own_inside("move", source, target);
  if (holds("islink", source) && !holds("isabs", os("readlink")(source))) {
    // From its new place, a relative link would lead somewhere else.
    os("symlink")(resolved(source), target, "target_is_directory"_a = true);
    path::remove(source);
    return;
  }
  // shutil.move answers every refused rename by copying and deleting. That would tear a folder
  // apart when, as on Windows, the reason is a file in use.
  catching(
      PyExc_OSError, [&] { os("rename")(source, target); },
      [&](const Error& error) {
        if (!crosses_volumes(error)) error.raise();
        shutil("move")(source, target);
      });
}

}  // namespace ai::disk
