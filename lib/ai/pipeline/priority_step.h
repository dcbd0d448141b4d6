#pragma once

#include "llm/subject.h"
#include "llm/thread_client.h"
#include "pipeline/outcome.h"
#include "pipeline/single_file.h"
#include "support/error.h"

namespace ai {

// Decides single files by the user's prompt, for all the threads of one priority run.
class PriorityStep {
 public:
  // `refined_info` is what the host made of the prompt, or None. A result below
  // `confidence_threshold` counts as a failure.
  PriorityStep(const ModelSettings& model, FileOptions each_file, double confidence_threshold,
               py::object refined_info);

  // Loads the file if the prompt needs its content, and asks the host's priority classifier, at
  // most twice and under a hard time limit. A category that the host cannot file under earns the
  // second attempt, and then the file type's. A confidence below the threshold is a failure, and
  // a path that was classified before is skipped. Only a malformed entry throws.
  FileResult process(const FileEntry& entry);

 private:
  // What an attempt ends in: another attempt, or the file's result.
  using Verdict = Outcome<FileResult>;

  Text content_of(const FileEntry& entry) const;
  FileResult classify(const FileEntry& entry, const Subject& subject);
  // Attempt `number` failed with `error`: another attempt, with a new client, or the file's error.
  Verdict give_up_after(const Error& error, const FileEntry& entry, Int number) const;
  // Attempt `number` gave `answer`: another attempt, or the file's result.
  Verdict judge(const FileEntry& entry, const py::object& answer, Int number);
  void discard_client() const;

  FileOptions options_;
  double confidence_threshold_;
  py::object refined_info_;
  ThreadClient clients_;
  Ledger ledger_;
};

}  // namespace ai
