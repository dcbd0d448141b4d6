#pragma once

#include "pipeline/file_entry.h"
#include "support/threads.h"

namespace ai {

// A fixed, non-empty list of entries that workers take in order. Any thread may use it: the
// counters change in plain C++ statements, which the GIL keeps whole.
class FileQueue {
 public:
  explicit FileQueue(std::vector<FileEntry> entries) : entries_(std::move(entries)) {}

  std::span<const FileEntry> entries() const { return entries_; }
  // The entries that nobody has taken yet.
  std::span<const FileEntry> waiting() const { return entries().subspan(taken_); }
  bool empty() const { return waiting().empty(); }

  // The next entry, if there is one. Its taker must call finish(), whatever happens.
  std::optional<FileEntry> take();
  void finish();

  // Hands out no further entries.
  void close() { taken_ = entries_.size(); }

  // Each waits at most `seconds`: for the last entry to be taken, and for all to be finished.
  void wait_until_empty(double seconds) const { emptied_.wait(seconds); }
  bool wait_until_finished(double seconds) const { return all_finished_.wait(seconds); }

 private:
  std::vector<FileEntry> entries_;
  std::size_t taken_ = 0;
  std::size_t finished_ = 0;
  Event emptied_;
  Event all_finished_;
};

}  // namespace ai
