#include "organise/worker_count.h"

#include "core/file_types.h"
#include "core/host.h"
#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr double kMostlyImages = 0.5;
constexpr double kMostlySimple = 0.7;
// Up to this many files get a worker each; a small run gets at least two, even above the limit.
constexpr Int kTinyRun = 3;
constexpr Int kSmallRun = 10;
constexpr Int kFewestInSmallRun = 2;

FileType type_of(const FileEntry& entry) {
  return file_type(path::extension(Text::of(entry.path_or_empty())));
}

struct FileMix {
  explicit FileMix(std::span<const FileEntry> entries) : total(std::ssize(entries)) {
    for (const FileEntry& entry : entries) {
      if (!entry.has_path()) raise(PyExc_KeyError, "file_path");
      const FileType type = type_of(entry);
      if (type.has(kProse)) ++prose;
      if (type.has(kData)) ++data;
      if (type.kind == FileKind::Image) ++images;
    }
  }

  Int simple() const { return prose + data; }
  bool exceeds(Int count, double share) const {
    return static_cast<double>(count) > static_cast<double>(total) * share;
  }

  Int total;
  Int prose = 0;
  Int data = 0;
  Int images = 0;
};

py::object ask_thread_manager(const FileMix& mix, bool is_local) {
  const py::object ask = host::kThreadManager.load().attr("get_workers_for_task");
  if (!is_local) return ask("online_model", mix.total);
  if (mix.exceeds(mix.images, kMostlyImages)) return ask("image_processing", mix.total, "complex");
  return ask("local_model", mix.total,
             mix.exceeds(mix.simple(), kMostlySimple) ? "simple" : "medium");
}

Int recommend(const FileMix& mix, Int max_workers, bool is_local) {
  const py::object answer = ask_thread_manager(mix, is_local);
  Int workers = std::min(mix.total <= kTinyRun ? mix.total : to_int(answer), max_workers);
  if (mix.total <= kSmallRun) workers = std::max(workers, kFewestInSmallRun);
  log::info("文件分析: 简单文件 {} 个，复杂文件 {} 个，图片文件 {} 个", mix.simple(),
            mix.total - mix.simple() - mix.images, mix.images);
  log::info("推荐线程数: {} (系统最大: {})", workers, max_workers);
  return workers;
}

bool may_use_vision_model(std::span<const FileEntry> entries, bool is_local) {
  const auto is_image = [](const FileEntry& entry) {
    return type_of(entry).kind == FileKind::Image;
  };
  return is_local && std::ranges::any_of(entries, is_image);
}

Int limit_for_vision_model(Int workers, std::span<const FileEntry> entries, bool is_local) {
  if (!may_use_vision_model(entries, is_local)) return workers;
  return attempt(
      [&]() -> Int {
        const bool loaded = truthy(host::kGetVisionModel.load()().attr("is_loaded")());
        if (!loaded || workers == 1) return workers;
        log::warning("检测到内置视觉模型+图片任务，线程数从 {} 强制调整为 1 以避免并发崩溃",
                     workers);
        return 1;
      },
      [&](const Error& error) {
        log::debug("内置视觉模型未加载，保持多线程: {}", error);
        return workers;
      });
}

}  // namespace

Int choose_worker_count(std::span<const FileEntry> entries, const OrganiseOptions& options) {
  const bool is_local = options.each_file.load.is_local;
  const FileMix mix(entries);
  const Int workers =
      limit_for_vision_model(recommend(mix, options.max_workers, is_local), entries, is_local);
  log::info("🚀 使用 {} 线程并行处理文件（用户设置: {}）", workers, options.max_workers);
  log::info("文件分析: 简单文件 {} 个，复杂文件 {} 个", mix.prose, mix.total - mix.prose);
  return workers;
}

Int choose_pool_size(Int max_workers, std::span<const FileEntry> entries, bool is_local) {
  const Int workers = limit_for_vision_model(max_workers, entries, is_local);
  return may_use_vision_model(entries, is_local) ? std::max(workers, Int{1}) : workers;
}

}  // namespace ai
