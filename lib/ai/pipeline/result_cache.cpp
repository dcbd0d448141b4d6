#include "pipeline/result_cache.h"

#include "core/host.h"
#include "core/log.h"
#include "support/error.h"

namespace ai {

std::optional<FileResult> find_cached_result(const FileEntry& entry) {
  const auto look_up = [&]() -> std::optional<FileResult> {
    const py::object cache = host::kCacheManager.load();
    const py::object key = cache.attr("get_cache_key")(entry.path());
    const py::object stored = cache.attr("get_cached_result")(key);
    if (!truthy(stored)) return std::nullopt;
    log::info("使用缓存结果: {}", entry.name());
    // A copy, to be changed: the host's record stays as it stored it.
    FileResult result(require_result(stored, PyDict_Type).attr("copy")());
    if (result.restore_classification()) log::debug("已将缓存字典转换为 FileClassification 对象");
    return result;
  };
  return attempt(look_up, [](const Error& error) { log::warning("缓存检查失败: {}", error); });
}

void cache_result(const FileEntry& entry, const FileResult& result) {
  attempt(
      [&] {
        const py::object cache = host::kCacheManager.load();
        const py::object key = cache.attr("get_cache_key")(entry.path());
        cache.attr("save_result")(key, result.to_plain());
      },
      [](const Error& error) { log::warning("保存缓存失败: {}", error); });
}

}  // namespace ai
