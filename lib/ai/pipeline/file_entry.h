#pragma once

#include "support/signature.h"

namespace ai {

// One file of the host's list: a dict with `file_path` and `file`, and whatever else the host keeps
// in it. Entries are not checked in advance, so that a malformed one fails alone.
class FileEntry {
 public:
  explicit FileEntry(py::object record) : record_(std::move(record)) {}

  const py::object& record() const { return record_; }

  // Throws TypeError or KeyError unless this is a plain dict with both texts.
  void check() const {
    require_type("file_info", record_, PyDict_Type);
    path();
    name();
  }
  Text path() const { return record_["file_path"]; }
  Text name() const { return record_["file"]; }

  // What can be said even of a malformed entry.
  bool has_path() const { return record_.contains("file_path"); }
  py::object path_or_empty() const { return get(record_, "file_path", ""); }
  py::object name_or_unknown() const { return get(record_, "file", "unknown"); }

 private:
  py::object record_;
};

inline std::vector<FileEntry> file_entries(const py::list& files) {
  const std::vector<py::object> records = elements(files);
  return {records.begin(), records.end()};
}

}  // namespace ai
