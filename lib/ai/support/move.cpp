#include "support/move.h"

#include <sstream>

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

constexpr Int kChunk = Int{1024} * 1024;

py::object open_file(const py::object& path, const char* mode) {
  return import_module("builtins").attr("open")(path, mode);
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

// The system's listing of its mounts writes a blank, a tab, a line end and a backslash as a
// backslash and three octal digits.
std::string unescaped(const std::string& field) {
  std::string plain;
  for (std::size_t at = 0; at < field.size(); ++at) {
    const std::string code = field.substr(at + 1, 3);
    if (field[at] == '\\' && code.size() == 3 && code.find_first_not_of("01234567") == code.npos) {
      plain += static_cast<char>(std::stoi(code, nullptr, 8));
      at += code.size();
    } else {
      plain += field[at];
    }
  }
  return plain;
}

// Every mount point that the system lists, in the field of the listing's lines that holds it.
std::vector<Text> mount_points() {
  std::vector<Text> points;
#ifdef __linux__
  constexpr int kPointField = 5;
  const auto listing = best_effort(
      PyExc_OSError, [] { return std::string(py::bytes(read_bytes("/proc/self/mountinfo"))); });
  std::istringstream lines(listing.value_or(""));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string field;
    int read = 0;
    while (read < kPointField && fields >> field) ++read;
    if (read == kPointField) points.emplace_back(os("fsdecode")(py::bytes(unescaped(field))));
  }
#endif
  return points;
}

// What is mounted below `root`, spelled as the paths below it are formed. A folder of the same
// file system that is bound in another place has the device of the folder that holds it, and only
// the system's listing of its mounts tells it apart.
py::set mounts_below(const Text& root) {
  py::set found;
  const Text inside = join(os_path().attr("realpath")(root), "");
  for (const Text& point : mount_points()) {
    if (point.starts_with(inside)) found.add(join(root, point.from(inside.size())));
  }
  return found;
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
    return make_function(signature, [entries = entries_, copies = copies_](const Arguments& args) {
      const Text source = args["src"];
      const py::object target = args["dst"];
      with(open_binary(source, described_as_shutil_does), [&](const py::object& from) {
        entries[source] = state(os("fstat")(from.attr("fileno")()));
        copies[source] = target;
        with(open_file(target, "wb"),
             [&](const py::object& into) { shutil("copyfileobj")(from, into, kChunk); });
      });
      shutil("copystat")(source, target);
      return target;
    });
  }

  // Removes what was copied and is as it was then: `root` and what lies in it, innermost first,
  // folders once they are empty. What is mounted below `root` is not entered. Returns the first
  // entry that stays, and why.
  std::optional<Remains> remove_copied(const Text& root) {
    mounts_ = mounts_below(root);
    remove_entry(root, std::nullopt);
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
  bool is_as_copied(const Text& path, const py::tuple& now) {
    const py::object then = entries_.attr("get")(path);
    if (then.is_none()) {
      keep(path, "复制时尚不存在");
      return false;
    }
    if (then.equal(now) || is_only_unlinked(path, then, now)) return true;
    keep(path, "复制后已更改");
    return false;
  }

  // Removing another link of the file changed its time of last change of status. So does a write
  // that puts back the file's size and time, and only its content tells the two apart.
  bool is_only_unlinked(const Text& path, const py::object& then, const py::tuple& now) {
    const py::slice all_but_last(0, -1, 1);
    if (!unlinked_.contains(now[py::int_(0)])) return false;
    if (!then[all_but_last].equal(now[all_but_last])) return false;
    return attempt([&] { return holds_its_copy(path, now); },
                   [&](const Error& error) {
                     keep(path, error.text());
                     return false;
                   });
  }

  // Whether the file holds what was copied from it, and is still as `now` says after the reading.
  bool holds_its_copy(const Text& path, const py::tuple& now) {
    const py::object copy = copies_.attr("get")(path);
    if (copy.is_none()) return false;
    return with(open_binary(path, described_as_shutil_does), [&](const py::object& file) {
      return with(open_file(copy, "rb"), [&](const py::object& copied) {
        for (;;) {
          const py::object piece = file.attr("read")(kChunk);
          if (!piece.equal(copied.attr("read")(kChunk))) return false;
          if (!truthy(piece)) return state(os("fstat")(file.attr("fileno")())).equal(now);
        }
      });
    });
  }

  // Another file system, or a folder bound in another place: what is mounted is not the move's.
  bool is_mounted(const Text& path, const py::object& status, const py::object& device) const {
    return !py::object(status.attr("st_dev")).equal(device) || holds("ismount", path) ||
           mounts_.contains(path);
  }

  // `device` is that of the folder that holds `path`, for all but the root.
  void remove_entry(const Text& path, const std::optional<py::object>& device) {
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
    if (device && is_mounted(path, *status, *device)) return keep(path, "是挂载点");
    const auto names = attempt([&] { return texts(os("listdir")(path)); }, noting);
    if (!names) return;
    for (const Text& name : *names) remove_entry(join(path, name), status->attr("st_dev"));
    if (is_as_copied(path, folder_state(*status))) attempt([&] { remove_folder(path); }, noting);
  }

  py::dict entries_;
  // Where the copy of each file went.
  py::dict copies_;
  // The identities of the files of which a link was removed.
  py::set unlinked_;
  // What is mounted below the root, by the paths that removing forms.
  py::set mounts_;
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
