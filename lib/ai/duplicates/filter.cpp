#include "duplicates/filter.h"

#include <unordered_map>

#include "core/log.h"
#include "duplicates/content_hash.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

// Progress is reported for every fifth file hashed and for the last, within this range.
constexpr Int kFilesPerReport = 5;
constexpr Int kFirstProgress = 1;
constexpr Int kLastProgress = 6;

constexpr Int kLoggedHashLength = 8;

// As the host gave it, which need not be a text. The empty text when the entry has none.
py::object path_of(const py::object& entry) {
  for (const char* key : {"file_path", "path"}) {
    if (py::object value = get(entry, key); truthy(value)) return value;
  }
  return Text();
}

// One pass over the host's entries.
class DuplicateFilter {
 public:
  py::list run(const std::vector<py::object>& entries, const ProgressCallback& progress_callback) {
    log::info("开始文件去重，原始文件数量: {}", entries.size());
    for (const py::object& entry : entries) group_by_size({entry, path_of(entry)});

    const std::vector<File> suspects = files_sharing_a_size();
    const Int total = std::ssize(suspects);
    log::info("文件大小预分组完成: {} 种大小, 大小唯一 {} 个, 需要哈希比较 {} 个", groups_.size(),
              kept_.size(), total);

    for (Int count = 1; count <= total; ++count) {
      if (count % kFilesPerReport == 0 || count == total) {
        progress_callback(kFirstProgress + (kLastProgress - kFirstProgress) * count / total);
      }
      const File& file = suspects[count - 1];
      if (!repeats_earlier_content(file)) kept_.append(file.entry);
    }
    log_outcome(std::ssize(entries) - length(kept_));
    return kept_;
  }

 private:
  struct File {
    py::object entry;
    py::object path;
  };

  // Keeps a file at once when its size cannot be had.
  void group_by_size(File file) {
    const auto size = size_of(file);
    if (!size) {
      kept_.append(file.entry);
      return;
    }
    const auto [position, is_new] = group_of_size_.try_emplace(*size, groups_.size());
    if (is_new) groups_.emplace_back();
    groups_[position->second].push_back(std::move(file));
  }

  // Whether the file exists is asked only after a failure, which spares the disk one query a file.
  std::optional<Int> size_of(const File& file) const {
    if (!truthy(file.path)) {
      log::warning("文件信息中缺少路径信息: {}", file.entry);
      return std::nullopt;
    }
    return attempt([&] { return to_int(os_path_.attr("getsize")(file.path)); },
                   [&](const Error&) {
                     if (truthy(os_path_.attr("exists")(file.path))) return;
                     log::warning("文件不存在，跳过去重: {}", file.path);
                   });
  }

  // Keeps the others at once.
  std::vector<File> files_sharing_a_size() {
    std::vector<File> sharing;
    for (const std::vector<File>& group : groups_) {
      if (group.size() == 1) {
        kept_.append(group.front().entry);
      } else {
        sharing.insert(sharing.end(), group.begin(), group.end());
      }
    }
    return sharing;
  }

  bool repeats_earlier_content(const File& file) {
    const auto record = [&] {
      const Text hash = hasher_.hash(file.path);
      if (hash.empty()) return false;
      py::list paths = paths_by_hash_.attr("setdefault")(hash, py::list());
      paths.append(file.path);
      return paths.size() > 1;
    };
    return attempt(record, [&](const Error& error) {
      log::error("处理文件时出错 {}: {}", file.path, error);
      return false;
    });
  }

  void log_outcome(Int removed) const {
    if (removed == 0) {
      log::info("未发现重复文件");
      return;
    }
    log::info("文件去重完成，移除了 {} 个重复文件", removed);
    for (const auto [hash, paths] : paths_by_hash_) {
      if (length(paths) == 1) continue;
      log::info("发现重复文件组 (哈希: {}...):", Text(hash).first(kLoggedHashLength));
      const char* fate = "保留";
      for (const py::handle file_path : paths) {
        log::info("  {}: {}", std::exchange(fate, "移除"), file_path);
      }
    }
  }

  py::object os_path_ = path::os_path();
  ContentHasher hasher_;
  py::list kept_;
  std::vector<std::vector<File>> groups_;  // In the order in which their sizes were first met.
  std::unordered_map<Int, std::size_t> group_of_size_;
  py::dict paths_by_hash_;
};

Int name_score(const Text& name) {
  constexpr Regex kMereNumber{R"(^\d+\.(jpg|jpeg|png|pdf|doc|docx)$)"};
  const Text lowered = name.lower();
  return (kMereNumber.match(lowered) ? 0 : 10) + (lowered.contains_any({"copy", "副本"}) ? 0 : 5) +
         (lowered.contains_any({"temp", "临时"}) ? 0 : 5);
}

// Up to 20 points for the name, up to 10 for a short path, and nearly 2 for a recent file.
double worth_keeping(const py::object& entry) {
  constexpr Int kLongPath = 100;
  const Text file_path = path_of(entry);
  const Int brevity = std::max<Int>(0, kLongPath - file_path.size());
  const double modified = best_effort([&] {
                            return to_float(path::os_path().attr("getmtime")(file_path));
                          }).value_or(0);
  return static_cast<double>(name_score(path::base_name(file_path))) +
         static_cast<double>(brevity) * 0.1 + modified / 1'000'000 * 0.001;
}

}  // namespace

py::list deduplicate_files_by_content(const py::list& entries,
                                      const ProgressCallback& progress_callback) {
  if (entries.empty()) return entries;
  return DuplicateFilter().run(elements(entries), progress_callback);
}

py::object select_file_to_keep(const py::list& entries) {
  const std::vector<py::object> candidates = elements(entries);
  if (candidates.empty()) return py::none();
  if (candidates.size() == 1) return candidates.front();
  std::vector<double> scores(candidates.size());
  std::ranges::transform(candidates, scores.begin(), worth_keeping);
  return candidates[std::ranges::max_element(scores) - scores.begin()];
}

}  // namespace ai
