#include "pipeline/file_result.h"

namespace ai {
namespace {

constexpr const char* kClassification = "classification";

}  // namespace

FileResult FileResult::classified(const FileEntry& entry, const Classification& classification) {
  return FileResult(
      py::dict("file_info"_a = entry.record(), py::arg(kClassification) = classification.record()));
}

FileResult FileResult::failed(const FileEntry& entry, const Text& error) {
  return FileResult(py::dict("file_info"_a = entry.record(), "error"_a = error));
}

FileResult FileResult::skipped(const FileEntry& entry, const Text& reason) {
  return FileResult(py::dict("file_info"_a = entry.record(), "skip"_a = true, "reason"_a = reason));
}

py::dict FileResult::to_plain() const {
  py::dict plain = record_.attr("copy")();
  if (const auto found = classification()) plain[kClassification] = found->to_dict();
  return plain;
}

bool FileResult::restore_classification() const {
  const py::object stored = get(record_, kClassification);
  if (!py::isinstance<py::dict>(stored)) return false;
  record_[kClassification] = Classification::from_record_or_dict(stored).record();
  return true;
}

std::optional<Classification> FileResult::classification() const {
  if (!record_.contains(kClassification)) return std::nullopt;
  return Classification::from_record_or_dict(record_[kClassification]);
}

std::optional<Text> FileResult::error() const { return Text::or_none(get(record_, "error")); }

std::optional<Text> FileResult::skip_reason() const {
  if (!truthy(get(record_, "skip"))) return std::nullopt;
  return Text::of(get(record_, "reason", "未知原因"));
}

}  // namespace ai
