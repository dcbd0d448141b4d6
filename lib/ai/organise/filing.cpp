/*
 * Turns each file's outcome into at most one entry of the plan, under a lock. A skipped or
 * repeated file is dropped, a classified one goes under cleaned category and subcategory names,
 * and the rest are listed as unclassified with their error. The set of filed paths, extended after
 * each addition, is what later calls check for repeats.
 */
#include "organise/filing.h"

#include "consolidate/category_name.h"
#include "core/host.h"
#include "core/log.h"
#include "pipeline/default_category.h"
#include "support/paths.h"

namespace ai {
namespace {

// A malformed entry's path may be anything, even a value that no set can hold.
Text path_key(const FileEntry& entry) { return Text::of(entry.path_or_empty()); }

py::dict plan_entry(const FileEntry& entry) {
  return py::dict("original_path"_a = entry.path_or_empty(),
                  "filename"_a = entry.name_or_unknown());
}

}  // namespace

void Filing::file(const FileEntry& entry, const FileResult& result) {
  const LockGuard guard(lock_);
  // Without a reason of its own, a file that gets in here is a repeat, hence the fallback text in
  // the log line.
  if (const auto reason = result.skip_reason(); reason || holds(entry)) {
    log::debug("跳过文件 {}: {}", entry.name_or_unknown(), reason.value_or(kRepeatedFile));
  } else if (const auto classification = result.classification()) {
    add_classified(entry, *classification);
  } else {
    const Text error = result.error().value_or(kUnknownError);
    add_unclassified(entry, error);
    if (mode_ == Mode::Standard)
      log::info("处理文件 {} 时出错: {}", entry.name_or_unknown(), error);
  }
}

void Filing::file_exception(const FileEntry& entry, const Error& error) {
  // Takes no lock here, because file() does, and file() also drops the entry if its path is
  // already filed.
  file(entry, FileResult::failed(entry, fmt("处理异常: {}", error)));
}

void Filing::file_remaining(std::span<const FileEntry> entries, const Text& error) {
  const LockGuard guard(lock_);
  for (const FileEntry& entry : entries) {
    if (!holds(entry)) add_unclassified(entry, error);
  }
}

bool Filing::holds(const FileEntry& entry) const {
  // Entries without a path never count as repeats; otherwise malformed ones with the same empty
  // path would hide each other.
  return entry.has_path() && filed_paths_.contains(path_key(entry));
}

void Filing::add_classified(const FileEntry& entry, const Classification& classification) {
  // Every name is cleaned before the plan is touched, so a throw from the host leaves no
  // half-filed entry.
  const auto [filed_as, category_name] = with_clean_category(entry, classification);
  const py::dict filed = plan_entry(entry);
  filed["confidence"] = filed_as.confidence();
  if (mode_ == Mode::Priority) filed["custom_prompt_used"] = true;
  const Text subcategory_name = clean_subcategory(filed_as.subcategory());

  const Category category =
      plan_.category(match_existing_category(category_name, plan_.categories_by_name()));
  // Compared only with the subcategories of the chosen category, so equal names under different
  // categories stay apart.
  const Subcategory subcategory = category.subcategory(
      match_existing_category(subcategory_name, category.subcategories_by_name()));
  subcategory.add(filed);
  // Recorded last: if adding threw, the path is still free and the file can be listed as
  // unclassified.
  filed_paths_.add(path_key(entry));
  if (mode_ == Mode::Standard) {
    log::info("已将文件 {} 分类到 {}/{} 类别 (置信度: {:.2f})", entry.name(), category.name(),
              subcategory.name(), filed_as.confidence());
  }
}

void Filing::add_unclassified(const FileEntry& entry, const Text& error) {
  const py::dict filed = plan_entry(entry);
  filed["error"] = error;
  plan_.add_unclassified(filed);
  filed_paths_.add(path_key(entry));
}

std::pair<Classification, Text> Filing::with_clean_category(
    const FileEntry& entry, const Classification& classification) const {
  Text name = host::sanitize_filename(classification.category());
  if (path::is_own_folder_name(name)) return {classification, name};
  log::warning("文件 {} 的分类结果无效，根据文件类型设置默认分类", entry.name());
  // Replaces the whole classification, so subcategory and confidence also come from the file type.
  const Classification by_type = default_classification(entry.name(), language_);
  return {by_type, host::sanitize_filename(by_type.category())};
}

Text Filing::clean_subcategory(const Text& name) const {
  // In priority mode an empty name becomes "general" before cleaning; in standard mode it goes to
  // the host first, and only the cleaned result is judged.
  const bool replace_first = mode_ == Mode::Priority && name.empty();
  const Text clean = host::sanitize_filename(replace_first ? Text(kGeneralSubcategory) : name);
  return path::is_own_folder_name(clean) ? clean : Text(kGeneralSubcategory);
}

}  // namespace ai
