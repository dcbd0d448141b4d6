/*
 * Hands out entries in order, and signals when the last is taken and when all are finished.
 */
#include "organise/file_queue.h"

namespace ai {

std::optional<FileEntry> FileQueue::take() {
  if (empty()) return std::nullopt;
  FileEntry entry = entries_[taken_++];
  if (empty()) emptied_.set();
  return entry;
}

void FileQueue::finish() {
  if (++finished_ == entries_.size()) all_finished_.set();
}

}  // namespace ai
