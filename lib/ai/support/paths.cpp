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

py::object open_binary(const Text& path) { return open_binary(path, refusal); }

py::object open_binary(const Text& path, Refusal refusal) {
  return open_regular(path, "rb", refusal);
}

Text name_of_open_file(const py::object& file, const Text& path) {
  for (const char* folder : {"/proc/self/fd", "/dev/fd"}) {
    if (is_folder(folder)) return join(folder, Text::of(file.attr("fileno")()));
  }
  return path;
}

py::object naming_path_in_errors(const py::object& given, const Text& path,
                                 const std::function<py::object()>& body) {
  const Text shown = py::repr(given);
  return attempt(body, [&](const Error& error) -> py::object {
    const Text text = error.text();
    if (!text.contains(shown)) error.raise();
    raise(py::type::handle_of(error), text.replace(shown, py::repr(path)));
  });
}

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

}  // namespace ai::path
