#include "support/paths.h"

#include "support/error.h"
#include "support/format.h"
#include "support/function.h"
#include "support/regex.h"

namespace ai::path {
namespace {

// Windows drops a name's trailing dots and blanks, so ".. " is as bad as "..".
constexpr Regex kLeadsElsewhere{R"([/\\]|^.:|^\.\.[. ]*\Z)"};

py::object os(const char* function) { return import_module("os").attr(function); }

py::object shutil(const char* name) { return import_module("shutil").attr(name); }

// The rules by which base_name takes a path apart.
py::object windows_path() { return import_module("ntpath"); }

// Where a name's suffix starts: at its last dot, unless that is its first or its last character.
std::optional<Int> suffix_start(const Text& name) {
  const Int dot = to_int(name.attr("rfind")("."));
  if (dot > 0 && dot < name.size() - 1) return dot;
  return std::nullopt;
}

py::object open() { return import_module("builtins").attr("open"); }

bool holds(const char* test, const Text& path) { return truthy(os_path().attr(test)(path)); }

bool is_link(const Text& path) { return holds("islink", path) || holds("isjunction", path); }

Text resolved(const Text& path) { return os_path().attr("realpath")(path); }

// Ends in a separator, so that "a/b" is no prefix of "a/bc".
Text comparable(const Text& path) { return os_path().attr("normcase")(join(path, "")); }

// The paths of the folders that really lie in `folder`; none when it cannot be read.
std::vector<Text> real_subfolders(const Text& folder) {
  std::vector<Text> paths;
  best_effort(PyExc_OSError, [&] {
    for (const Text& name : subfolder_names(folder)) {
      if (Text path = join(folder, name); !is_link(path)) paths.push_back(path);
    }
  });
  return paths;
}

void refuse_own_inside(const char* verb, const Text& source, const Text& target) {
  if (!leads_into(source, target)) return;
  raise(shutil("Error"), fmt("Cannot {} a directory '{}' into itself '{}'.", verb, source, target));
}

bool crosses_volumes(const Error& error) {
  return error.attr("errno").equal(import_module("errno").attr("EXDEV"));
}

std::optional<SpecialFile> special_kind(const py::object& mode) {
  constexpr std::array<std::pair<const char*, SpecialFile>, 4> kTests{{
      {"S_ISFIFO", SpecialFile::NamedPipe},
      {"S_ISSOCK", SpecialFile::Socket},
      {"S_ISCHR", SpecialFile::CharacterDevice},
      {"S_ISBLK", SpecialFile::BlockDevice},
  }};
  const py::object stat = import_module("stat");
  for (const auto& [test, kind] : kTests) {
    if (truthy(stat.attr(test)(mode))) return kind;
  }
  return std::nullopt;
}

// How a special file is refused, given its path.
using Refusal = Text (*)(const Text& path, SpecialFile kind);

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

// For `open(..., opener=...)`: opens without waiting for a pipe's writer, and refuses what then
// turns out to be a special file, so that the test and the read are about one file. Blocking is
// set again for the read.
py::object opener(Refusal refusal) {
  const Signature signature{"open_without_waiting", {param::any("path"), param::any("flags")}};
  return make_function(signature, [refusal](const Arguments& args) {
    const Text path = Text::of(args["path"]);
    const py::object descriptor = os("open")(args["path"], args["flags"] | os("O_NONBLOCK"));
    on_any_error(
        [&] {
          if (const auto kind = special_kind(os("fstat")(descriptor).attr("st_mode"))) {
            raise(special_file_error(), refusal(path, *kind));
          }
          os("set_blocking")(descriptor, true);
        },
        [&] { best_effort([&] { os("close")(descriptor); }); });
    return descriptor;
  });
}

// `open(path, mode, **options)` for reading, refusing a special file in the words of `refusal`,
// before it is opened and once it is. Windows has no way to open without waiting; there the test
// before has to do.
py::object open_regular(const Text& path, const char* mode, Refusal refusal,
                        const py::dict& options = {}) {
  if (const auto kind = special_file(path)) raise(special_file_error(), refusal(path, *kind));
  if (!find_attribute(import_module("os"), "O_NONBLOCK")) return open()(path, mode, **options);
  return open()(path, mode, "opener"_a = opener(refusal), **options);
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
      with(open_regular(source, "rb", described_as_shutil_does), [&](const py::object& from) {
        entries[source] = state(os("fstat")(from.attr("fileno")()));
        with(open()(target, "wb"),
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

Text absolute(const Text& path) { return os_path().attr("abspath")(path); }

Text parent(const Text& path) { return os_path().attr("dirname")(path); }

Text base_name(const Text& path) { return windows_path().attr("basename")(path); }

Text stem(const Text& path) {
  const Text name = base_name(path);
  const auto start = suffix_start(name);
  return start ? name.first(*start) : name;
}

Text suffix(const Text& path) {
  const Text name = base_name(path);
  const auto start = suffix_start(name);
  return start ? name.from(*start) : Text();
}

Split split_extension(const Text& path) {
  const py::tuple pieces = windows_path().attr("splitext")(path);
  return {pieces[0], pieces[1]};
}

bool exists(const Text& path) { return holds("exists", path); }

bool is_folder(const Text& path) { return holds("isdir", path); }

std::optional<SpecialFile> special_file(const Text& path) {
  // What os.path.exists takes for "cannot be examined".
  const py::tuple unexaminable =
      py::make_tuple(py::handle(PyExc_OSError), py::handle(PyExc_ValueError));
  const auto mode = catching(
      unexaminable, [&] { return py::object(os("stat")(path).attr("st_mode")); },
      [](const Error&) {});
  return mode ? special_kind(*mode) : std::nullopt;
}

Text refusal(const Text& path, SpecialFile kind) {
  const auto described = [&] {
    switch (kind) {
      case SpecialFile::NamedPipe:
        return "命名管道";
      case SpecialFile::Socket:
        return "套接字";
      case SpecialFile::CharacterDevice:
        return "字符设备";
      case SpecialFile::BlockDevice:
        return "块设备";
    }
    return "特殊文件";
  };
  return fmt("不是普通文件，无法读取: {}, 类型: {}", path, described());
}

py::object special_file_error() { return shutil("SpecialFileError"); }

void refuse_special_file(const Text& path) {
  if (const auto kind = special_file(path)) raise(special_file_error(), refusal(path, *kind));
}

Int size(const Text& path) { return to_int(os_path().attr("getsize")(path)); }

void make_folders(const Text& path) { os("makedirs")(path, "exist_ok"_a = true); }

void remove(const Text& path) { os("remove")(path); }

bool is_empty_folder(const Text& path) { return !truthy(os("listdir")(path)); }

void remove_folder(const Text& path) { os("rmdir")(path); }

py::object open_binary(const Text& path) { return open_regular(path, "rb", refusal); }

py::bytes read_bytes(const Text& path, std::optional<Int> limit) {
  return with(open_binary(path), [&](const py::object& file) { return file.attr("read")(limit); });
}

Text read_text(const Text& path, std::optional<Int> limit) {
  // read(n) sets aside room for n characters before it reads one: 2**36 is a MemoryError.
  constexpr Int kLargestRead = Int{1024} * 1024;
  return with(
      open_regular(path, "r", refusal, py::dict("encoding"_a = "utf-8", "errors"_a = "ignore")),
      [&](const py::object& file) {
        if (!limit || *limit < 0) return Text(file.attr("read")());
        std::vector<Text> pieces;
        for (Int left = *limit; left > 0;) {
          const Text piece = file.attr("read")(std::min(left, kLargestRead));
          if (piece.empty()) break;
          pieces.push_back(piece);
          left -= piece.size();
        }
        return Text().join(pieces);
      });
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): in the order of `open(path).write(text)`.
void write_text(const Text& path, const Text& text) {
  with(open()(path, "w", "encoding"_a = "utf-8"),
       [&](const py::object& file) { file.attr("write")(text); });
}

void write_bytes(const Text& path, const py::bytes& content) {
  with(open()(path, "wb"), [&](const py::object& file) { file.attr("write")(content); });
}

Text temporary(const Text& prefix, const Text& suffix) {
  constexpr int kOwnerOnly = 0600;
  const Text digits = import_module("secrets").attr("token_hex")(4);
  Text name = join(import_module("tempfile").attr("gettempdir")(), prefix + digits + suffix);
  // Exclusive, so that nothing of that name that is already there, a link perhaps, is written to.
  const py::object flags = os("O_WRONLY") | os("O_CREAT") | os("O_EXCL");
  os("close")(os("open")(name, flags, kOwnerOnly));
  return name;
}

std::vector<Text> subfolder_names(const Text& folder) {
  std::vector<Text> names = texts(os("listdir")(folder));
  std::erase_if(names, [&](const Text& name) { return !is_folder(join(folder, name)); });
  return names;
}

// Not `os.walk`, which enters junctions.
std::vector<Text> folders_innermost_first(const Text& root) {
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

bool leads_elsewhere(const Text& name) { return kLeadsElsewhere.search(name).has_value(); }

bool is_own_folder_name(const Text& name) {
  return !name.replace(".", "").is_blank() && !leads_elsewhere(name);
}

Text location(const Text& path) {
  // Not through absolute(), which would cancel a link against the ".." that follows it.
  const py::object pieces = import_from("pathlib", "PurePath")(path);
  return join(resolved(Text::of(pieces.attr("parent"))), pieces.attr("name"));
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
  CopyRecord record;
  copy_tree(source, target, record);
}

std::optional<Remains> move_folder(const Text& source, const Text& target) {
  refuse_own_inside("move", source, target);
  if (holds("islink", source) && !holds("isabs", os("readlink")(source))) {
    // From its new place, a relative link would lead somewhere else.
    os("symlink")(resolved(source), target, "target_is_directory"_a = true);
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
