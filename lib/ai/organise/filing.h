#pragma once

#include "core/language.h"
#include "core/plan.h"
#include "pipeline/file_result.h"
#include "support/error.h"
#include "support/threads.h"

namespace ai {

enum class Mode { Standard, Priority };

// The error of a file without an outcome.
inline constexpr const char* kUnknownError = "未知错误";

// The only way into a run's plan, from any thread. No path enters twice: its first outcome stands.
// A file is filed under the entry it was listed with, whatever entry a cached result names.
// Every name in the plan is a folder of its own, within the host's output folder.
class Filing {
 public:
  // `language` is that of the categories by file type.
  Filing(Mode mode, Language language) : mode_(mode), language_(language) {}

  // Files a classified result under clean names, folded onto those already in the plan, and a
  // failed one as unclassified. A category that names no folder of its own, as one from the host's
  // cache may, gives way to the file type's; such a subcategory to "general". Throws, and leaves
  // the file out, when the host cannot clean a name.
  void file(const FileEntry& entry, const FileResult& result);

  // Files as unclassified an entry whose handling threw.
  void file_exception(const FileEntry& entry, const Error& error);

  // Lists as unclassified each of `entries` that is not yet in the plan, without a log line.
  void file_remaining(std::span<const FileEntry> entries, const Text& error);

  // To be read and changed only when every entry has been filed.
  const Plan& plan() const { return plan_; }

 private:
  // These require the lock.
  bool holds(const FileEntry& entry) const;
  void add_classified(const FileEntry& entry, const Classification& classification);
  void add_unclassified(const FileEntry& entry, const Text& error);
  // The classification to file, and the clean name of its category.
  std::pair<Classification, Text> with_clean_category(const FileEntry& entry,
                                                      const Classification& classification) const;
  Text clean_subcategory(const Text& name) const;

  Mode mode_;
  Language language_;
  py::object lock_ = make_lock();
  Plan plan_;
  py::set filed_paths_;
};

}  // namespace ai
