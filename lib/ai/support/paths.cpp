#include "support/paths.h"

#include "support/error.h"

namespace ai::path {
namespace {

// The rules by which base_name takes a path apart.
py::object windows_path() { return import_module("ntpath"); }

py::object pure_path(const Text& path) {
  return import_module("pathlib").attr("PureWindowsPath")(path);
}

py::object open() { return import_module("builtins").attr("open"); }

}  // namespace

Text absolute(const Text& path) { return os_path().attr("abspath")(path); }

Text parent(const Text& path) { return os_path().attr("dirname")(path); }

Text base_name(const Text& path) { return windows_path().attr("basename")(path); }

Text stem(const Text& path) { return pure_path(path).attr("stem"); }

Text suffix(const Text& path) { return pure_path(path).attr("suffix"); }

Split split_extension(const Text& path) {
  const py::tuple pieces = windows_path().attr("splitext")(path);
  return {pieces[0], pieces[1]};
}

bool exists(const Text& path) { return truthy(os_path().attr("exists")(path)); }

bool is_folder(const Text& path) { return truthy(os_path().attr("isdir")(path)); }

Int size(const Text& path) { return to_int(os_path().attr("getsize")(path)); }

void make_folders(const Text& path) {
  import_module("os").attr("makedirs")(path, "exist_ok"_a = true);
}

void remove(const Text& path) { import_module("os").attr("remove")(path); }

py::object open_binary(const Text& path) { return open()(path, "rb"); }

py::bytes read_bytes(const Text& path, std::optional<Int> limit) {
  return with(open_binary(path), [&](const py::object& file) { return file.attr("read")(limit); });
}

Text read_text(const Text& path, std::optional<Int> limit) {
  return with(open()(path, "r", "encoding"_a = "utf-8", "errors"_a = "ignore"),
              [&](const py::object& file) { return file.attr("read")(limit); });
}

void write_text(const Text& path, const Text& text) {
  with(open()(path, "w", "encoding"_a = "utf-8"),
       [&](const py::object& file) { file.attr("write")(text); });
}

Text temporary(const Text& prefix, const Text& suffix) {
  constexpr int kOwnerOnly = 0600;
  const py::object os = import_module("os");
  const Text digits = import_module("secrets").attr("token_hex")(4);
  Text name = join(import_module("tempfile").attr("gettempdir")(), prefix + digits + suffix);
  // Exclusive, so that nothing of that name that is already there, a link perhaps, is written to.
  const py::object flags = os.attr("O_WRONLY") | os.attr("O_CREAT") | os.attr("O_EXCL");
  os.attr("close")(os.attr("open")(name, flags, kOwnerOnly));
  return name;
}

}  // namespace ai::path
