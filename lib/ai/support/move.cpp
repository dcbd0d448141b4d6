#include "support/move.h"

#include "support/error.h"
#include "support/format.h"
#include "support/function.h"
#include "support/paths.h"

namespace ai::path {
namespace {

py::object os(const char* function) { return import_module("os").attr(function); }

py::object shutil(const char* name) { return import_module("shutil").attr(name); }

bool holds(const char* test, const Text& path) { return truthy(os_path().attr(test)(path)); }

void refuse_own_inside(const char* verb, const Text& source, const Text& target) {
  if (!leads_into(source, target)) return;
  raise(shutil("Error"), fmt("Cannot {} a directory '{}' into itself '{}'.", verb, source, target));
}

bool crosses_volumes(const Error& error) {
  return error.attr("errno").equal(import_module("errno").attr("EXDEV"));
}

// In the words with which shutil refuses the one kind that it knows: "`x` is a named pipe".
Text described_as_shutil_does(const Text& path, SpecialFile kind) {
  switch (kind) {
    case SpecialFile::NamedPipe:
      return fmt("`{}` is a named pipe", path);
    case SpecialFile::Socket:
      return fmt("`{}` is a socket", path);
    case SpecialFile::CharacterDevice:
      return fmt("`{}` is a character device", path);
    case SpecialFile::BlockDevice:
      return fmt("`{}` is a block device", path);
  }
  return fmt("`{}` is a special file", path);
}

// What a copy found in each entry of a tree when it copied it: afterwards, a move removes only
// what was copied and has not changed since. Keyed by the paths that copytree forms.
class CopyRecord {
 public:
  // For copytree's `ignore`, which it calls with each folder that it is about to copy and the names
  // of its entries. Records the folder and its links; files are recorded as they are copied. What
  // is gone already is not recorded, and fails the copy. A junction, which copytree enters as a
  // folder, is removed as the link that it is.
  py::object lister() {
    const Signature signature{"record_listing", {param::any("src"), param::any("names")}};
    return make_function(signature, [entries = entries_](const Arguments& args) {
      const Text folder = args["src"];
      const auto status_of = [](const Text& path) {
        return best_effort(PyExc_OSError, [&] { return py::object(os("lstat")(path)); });
      };
      const auto own = status_of(folder);
      if (own && !entries.contains(folder)) entries[folder] = folder_state(*own);
      for (const Text& name : texts(args["names"])) {
        const Text entry = join(folder, name);
        const auto status = status_of(entry);
        if (status && (is_link_status(*status) || holds("isjunction", entry))) {
          entries[entry] = state(*status);
        }
      }
      return py::list();
    });
  }

  // shutil.copy2, which would copy a device as a file: /dev/zero until the disk is full. Copies
  // from the very file that it examined and records.
  py::object copier() {
    const Signature signature{"copy_regular_file", {param::any("src"), param::any("dst")}};
    return make_function(signature, [entries = entries_](const Arguments& args) {
      constexpr Int kChunk = Int{1024} * 1024;
      const Text source = args["src"];
      const py::object target = args["dst"];
      with(open_binary(source, described_as_shutil_does), [&](const py::object& from) {
        entries[source] = state(os("fstat")(from.attr("fileno")()));
        with(import_module("builtins").attr("open")(target, "wb"),
             [&](const py::object& into) { shutil("copyfileobj")(from, into, kChunk); });
      });
      shutil("copystat")(source, target);
      return target;
    });
  }

  // Removes what was copied and is as it was then: `root` and what lies in it, innermost first,
  // folders once they are empty. Returns the first entry that stays, and why.
  std::optional<Remains> remove_copied(const Text& root) {
    remove_entry(root);
    return remains_;
  }

 private:
  static py::tuple identity(const py::object& status) {
    return py::make_tuple(status.attr("st_dev"), status.attr("st_ino"));
  }

  // Of a folder only which one it is: its times change as its entries go.
  static py::tuple folder_state(const py::object& status) {
    return py::make_tuple(identity(status));
  }

  // The time of the last change of status comes last.
  static py::tuple state(const py::object& status) {
    return py::make_tuple(identity(status), status.attr("st_mode"), status.attr("st_size"),
                          status.attr("st_mtime_ns"), status.attr("st_ctime_ns"));
  }

  static bool is_link_status(const py::object& status) {
    return truthy(import_module("stat").attr("S_ISLNK")(status.attr("st_mode")));
  }

  static bool is_folder_status(const py::object& status) {
    return truthy(import_module("stat").attr("S_ISDIR")(status.attr("st_mode")));
  }

  void keep(const Text& path, const Text& reason) {
    if (!remains_) remains_ = Remains{path, reason};
  }

  // Keeps `path` unless the record holds `now` for it.
  bool is_as_copied(const Text& path, py::object now) {
    py::object then = entries_.attr("get")(path);
    if (then.is_none()) {
      keep(path, "复制时尚不存在");
      return false;
    }
    // Removing another link of the file changed its time of last change of status.
    if (unlinked_.contains(now[py::int_(0)])) {
      now = now[py::slice(0, -1, 1)];
      then = then[py::slice(0, -1, 1)];
    }
    if (then.equal(now)) return true;
    keep(path, "复制后已更改");
    return false;
  }

  void remove_entry(const Text& path) {
    const auto noting = [&](const Error& error) { keep(path, error.text()); };
    const auto status = attempt([&] { return py::object(os("lstat")(path)); }, noting);
    if (!status) return;
    if (!is_folder_status(*status) || holds("isjunction", path)) {
      const py::tuple now = state(*status);
      if (!is_as_copied(path, now)) return;
      attempt(
          [&] {
            remove(path);
            unlinked_.add(now[py::int_(0)]);
          },
          noting);
      return;
    }
    const auto names = attempt([&] { return texts(os("listdir")(path)); }, noting);
    if (!names) return;
    for (const Text& name : *names) remove_entry(join(path, name));
    if (is_as_copied(path, folder_state(*status))) attempt([&] { remove_folder(path); }, noting);
  }

  py::dict entries_;
  // The identities of the files of which a link was removed.
  py::set unlinked_;
  std::optional<Remains> remains_;
};

// Followed, a link could lead round in a circle or into the growing copy.
void copy_tree(const Text& source, const Text& target, CopyRecord& record) {
  shutil("copytree")(source, target, "symlinks"_a = true, "copy_function"_a = record.copier(),
                     "ignore"_a = record.lister());
}

// Asked before anything is copied. Root, and Windows, are told yes too readily, so removing the
// source is still prepared to fail.
void refuse_unremovable(const Text& folder) {
  std::vector<Text> losing_entries{parent(location(folder)), folder};
  const std::vector<Text> inside = folders_innermost_first(folder);
  losing_entries.insert(losing_entries.end(), inside.begin(), inside.end());
  const py::object writable = os("W_OK") | os("X_OK");
  for (const Text& each : losing_entries) {
    if (truthy(os("access")(each, writable))) continue;
    raise(
        PyExc_PermissionError,
        fmt("Cannot move '{}' to another volume: lacking write permission to '{}'.", folder, each));
  }
}

std::optional<Remains> move_by_copying(const Text& source, const Text& target) {
  CopyRecord record;
  if (holds("islink", source)) {
    shutil("move")(source, target, "copy_function"_a = record.copier());
    return std::nullopt;
  }
  if (is_folder(source)) {
    refuse_unremovable(source);
    copy_tree(source, target, record);
  } else {
    record.copier()(source, target);
  }
  return record.remove_copied(source);
}

}  // namespace

void copy_folder(const Text& source, const Text& target) {
  refuse_own_inside("copy", source, target);
  CopyRecord record;
  copy_tree(source, target, record);
}

std::optional<Remains> move_folder(const Text& source, const Text& target) {
  refuse_own_inside("move", source, target);
  if (holds("islink", source) && !holds("isabs", os("readlink")(source))) {
    // From its new place, a relative link would lead somewhere else.
    os("symlink")(os_path().attr("realpath")(source), target, "target_is_directory"_a = true);
    remove(source);
    return std::nullopt;
  }
  // shutil.move answers every refused rename by copying and deleting. That would tear a folder
  // apart when, as on Windows, the reason is a file in use.
  return catching(
      PyExc_OSError,
      [&] {
        os("rename")(source, target);
        return std::optional<Remains>();
      },
      [&](const Error& error) {
        if (!crosses_volumes(error)) error.raise();
        return move_by_copying(source, target);
      });
}

}  // namespace ai::path
