#pragma once

#include "core/models.h"
#include "pipeline/file_entry.h"

namespace ai {

// The reason for skipping a path that is listed again.
inline constexpr const char* kRepeatedFile = "文件已被处理";

// What became of one file: a view of a dict that has `file_info` and, beside it, `classification`,
// or `error`, or `skip` and `reason`.
class FileResult {
 public:
  explicit FileResult(py::dict record) : record_(std::move(record)) {}

  static FileResult classified(const FileEntry& entry, const Classification& classification);
  static FileResult failed(const FileEntry& entry, const Text& error);
  static FileResult skipped(const FileEntry& entry, const Text& reason);

  // The form that the host's cache stores, with the classification as a plain dict, and the way
  // back. The latter changes the record in place, and returns whether there was such a dict.
  py::dict to_plain() const;
  bool restore_classification() const;

  const py::dict& record() const { return record_; }
  std::optional<Classification> classification() const;
  std::optional<Text> error() const;
  std::optional<Text> skip_reason() const;

 private:
  py::dict record_;
};

}  // namespace ai
