/*
 * Reports the outcome of one renaming to the host as a dict with the same keys for success and
 * failure. rename_single_file gets the name from propose_name and turns an error into a failed
 * record instead of throwing, so one bad file need not stop a list. failed_rename makes such a
 * record directly from a path object.
 */
#include "rename/result.h"

#include "core/log.h"
#include "core/progress.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr const char* kSuccess = "success";

// fsdecode takes str, bytes and path objects and raises for other types; those get an empty name.
Text name_of(const py::object& file_path) {
  return attempt([&] { return path::base_name(import_module("os").attr("fsdecode")(file_path)); },
                 [](const Error&) { return Text(); });
}

// The error alone decides the status, so the two cannot disagree.
py::dict record(const py::object& file_path, const Text& new_name,
                const std::optional<Text>& error) {
  return py::dict("original_path"_a = file_path, "original_filename"_a = name_of(file_path),
                  "new_filename"_a = new_name, "status"_a = error ? "error" : kSuccess,
                  "error"_a = error);
}

}  // namespace

py::dict rename_single_file(const Text& file_path, const Client& client,
                            const RenameOptions& options, ListPosition position,
                            const ProgressCallback& progress_callback) {
  // Index 0 of 4 is logged as 1/4.
  const Int number = position.index + 1;
  const Text old_name = path::base_name(file_path);
  const auto rename = [&] {
    log::info("开始重命名文件 ({}/{}): {}", number, position.total, old_name);
    const Text name = propose_name(file_path, client, options);
    // A total of 0 means that there is no list to measure against. A file that fails reports no
    // progress here.
    if (position.total != 0) progress_callback(percentage(number, position.total));
    log::info("文件重命名成功 ({}/{}): {} -> {}", number, position.total, old_name, name);
    return record(file_path, name, std::nullopt);
  };
  return attempt(rename, [&](const Error& error) {
    const Text message = fmt("重命名文件时出错: {}", error);
    log::error("文件重命名失败 ({}/{}): {} - {}", number, position.total, old_name, message);
    return failed_rename(file_path, message);
  });
}

// The old name stands in as the new one.
py::dict failed_rename(const py::object& file_path, const Text& message) {
  return record(file_path, name_of(file_path), message);
}

bool is_successful_rename(const py::object& record) {
  return get(record, "status").equal(Text(kSuccess));
}

}  // namespace ai
