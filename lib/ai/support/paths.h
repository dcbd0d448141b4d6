// Paths and files, by the rules of the platform that the host runs on.
#pragma once

#include "support/text.h"

namespace ai::path {

// `os.path` itself, for what is needed only once.
inline py::object os_path() { return import_module("os").attr("path"); }

template <class... More>
Text join(const Text& head, const More&... more) {
  return os_path().attr("join")(head, Text(more)...);
}
Text absolute(const Text& path);
Text parent(const Text& path);

// A file's own name is taken apart as Windows does it, on every platform, because the paths come
// from Windows users: the name is what follows the last slash or backslash, and a leading drive
// such as "C:" is no part of it.
Text base_name(const Text& path);

// The parts of the base name, by the rule of `pathlib`: the suffix runs from the name's last dot,
// unless that is its first or its last character; the stem is the rest of the name.
Text stem(const Text& path);
Text suffix(const Text& path);
// The suffix in lower case, by which a file's type is told.
inline Text extension(const Text& path) { return suffix(path).lower(); }

// `os.path.splitext`, for which a trailing dot is an extension and leading dots never start one.
// The extension is looked for in the base name only.
struct Split {
  Text root;
  Text extension;
};
Split split_extension(const Text& path);

// False also for a path that cannot be examined.
bool exists(const Text& path);
bool is_folder(const Text& path);

// What is neither a regular file nor a folder. Reading one may wait for ever for a writer, never
// end, or fill a disk.
enum class SpecialFile { NamedPipe, Socket, CharacterDevice, BlockDevice };

// Which of them lies at `path`, links followed, found without opening it. Nothing for a regular
// file, a folder, and a path that cannot be examined.
std::optional<SpecialFile> special_file(const Text& path);

// The words in which one is refused: "不是普通文件，无法读取: <path>, 类型: 命名管道".
Text refusal(const Text& path, SpecialFile kind);

// shutil.SpecialFileError, an OSError, which the reads below raise with the refusal.
py::object special_file_error();

// Throws special_file_error() when `path` leads to a special file.
void refuse_special_file(const Text& path);

// In bytes. This and the following throw OSError.
Int size(const Text& path);
// Creates the folder and its missing parents; one that exists is fine.
void make_folders(const Text& path);
void remove(const Text& path);
// Whether the folder holds no entry at all. Throws OSError.
bool is_empty_folder(const Text& path);
// Removes an empty folder.
void remove_folder(const Text& path);

// `open(path, "rb")`; use it through `with`. This and the two reads refuse a special file as
// refuse_special_file does, also one that is put in the path's place after that test: where the
// platform can, the file is opened without waiting for a pipe's writer and examined once open.
py::object open_binary(const Text& path);
// How a special file is refused, given its path.
using Refusal = Text (*)(const Text& path, SpecialFile kind);
// The same, refusing a special file in the words of `refusal`.
py::object open_binary(const Text& path, Refusal refusal);
// For a library that takes only a path: a path that names `file`, which open_binary opened from
// `path`, where the system has one (/proc/self/fd or /dev/fd), else `path` itself. Opening it
// opens the file that was examined, not what has since been put in its place.
Text name_of_open_file(const py::object& file, const Text& path);
// Runs `body`, which gives a library `given` (a file that open_binary opened from `path`, or its
// name_of_open_file) in place of the path. An error whose text shows `given` is raised again, of
// its type, showing `path` there instead, as the library's errors did when it had the path.
py::object naming_path_in_errors(const py::object& given, const Text& path,
                                 const std::function<py::object()>& body);
// The file's first `limit` bytes, or all of them.
py::bytes read_bytes(const Text& path, std::optional<Int> limit = std::nullopt);
// The file's first `limit` characters, or all of them, read as UTF-8; a limit beyond the file's
// length, however large, reads it whole. Bytes that do not decode are dropped, and every kind of
// line end becomes "\n".
Text read_text(const Text& path, std::optional<Int> limit = std::nullopt);
// Creates or replaces the file, in UTF-8.
void write_text(const Text& path, const Text& text);
// Writes into the file, which keeps its mode when it exists.
void write_bytes(const Text& path, const py::bytes& content);

// Creates an empty file in the system's temporary folder that only its owner may read, and returns
// its path: `prefix`, eight hexadecimal digits, `suffix`. Throws OSError, also in the unlikely case
// that the name is taken. The caller writes into the file without replacing it (which would lose
// its mode), and deletes it.
Text temporary(const Text& prefix, const Text& suffix);

// The names of the folders in `folder`, links to folders included, in the system's order.
// Throws OSError.
std::vector<Text> subfolder_names(const Text& folder);

// Every folder below `root`, each after those inside it. Links and junctions are neither entered
// nor listed, and a folder that cannot be read is taken as empty.
std::vector<Text> folders_innermost_first(const Text& root);

// Whether joining `name` to a folder could lead anywhere but into it: "..", a separator or a drive.
// Windows' rules hold on every platform, so that a plan means the same everywhere.
bool leads_elsewhere(const Text& name);

// Whether joining `name` to a folder gives one folder of that folder's own. An empty name, one of
// dots and white space alone, and one that leads elsewhere do not. A host's clean-up may let such a
// name through, and a document may steer the model to it.
bool is_own_folder_name(const Text& name);

// The absolute path with the links of its parents resolved: where the entry itself lies, even when
// it is a link.
Text location(const Text& path);

// Whether the two paths have one location. A link and what it leads to have two.
bool same_place(const Text& one, const Text& other);

// Whether `path` leads to `folder` or into it, all links followed. Neither needs to exist.
bool leads_into(const Text& folder, const Text& path);

// `wanted`, or else the first of `wanted`_1, `wanted`_2, ... under which there is nothing, not even
// a dangling link.
Text free_path(const Text& wanted);

}  // namespace ai::path
