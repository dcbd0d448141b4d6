#include "loading/time_limit.h"

#include "apart/reading.h"
#include "core/file_types.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/time_limit.h"
#include "loading/metadata.h"
#include "support/clock.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr Int kSecondsForUnknownSize = 15;
constexpr double kGraceSeconds = 5;
constexpr double kLargeFileMegabytes = 50;

double base_seconds(const Text& extension) {
  switch (file_type(extension).load_time) {
    case LoadTime::Short:
      return 5;
    case LoadTime::Long:
      return 12;
    case LoadTime::Longer:
      return 15;
    case LoadTime::Usual:
      break;
  }
  return 10;
}

double size_factor(double megabytes) {
  if (megabytes > 200) return 2.5;
  if (megabytes > 100) return 2.0;
  if (megabytes > 50) return 1.5;
  return megabytes > 10 ? 1.3 : 1.0;
}

void log_start(const Text& file_path, const LoadOptions& options) {
  log::info("📂 [文档加载-开始] 文件={}, 路径={}", path::base_name(file_path), file_path);
  log::info(
      "📂 [文档加载-参数] max_chars={}, is_local={}, image_recognition_method={}, online_model={}",
      options.max_chars, options.is_local, options.image_recognition_method, options.online_model);
  log::info("📂 [文档加载-参数] moonshot_key={}, doubao_info={}",
            log::presence(has_text(options.moonshot_key)),
            log::presence(truthy(options.doubao_info)));
}

// The call's result is the text, or None. Its readings end when the caller gives up on it.
BackgroundCall start_loading(const Text& file_path, const LoadOptions& options, Int limit) {
  const bool is_large =
      best_effort([&] { return megabytes_of(file_path); }).value_or(0) > kLargeFileMegabytes;
  return BackgroundCall([file_path, options, is_large, limit] {
    const apart::CallTime time(static_cast<double>(limit) + kGraceSeconds);
    return finally([&] { return to_python(load_document(file_path, options)); },
                   [&] {
                     if (is_large) collect_garbage();
                   });
  });
}

[[noreturn]] void raise_timeout(const Text& file_path) {
  raise(globals::kFileLoadTimeoutException.get(), "文件加载超时：" + file_path);
}

// The seconds given, else those of get_dynamic_timeout, which are logged.
Int limit_for(const Text& file_path, std::optional<Int> seconds) {
  if (seconds) return *seconds;
  const Int dynamic = get_dynamic_timeout(file_path);
  log::info("📂 [文档加载-超时] 文件={}, 动态超时={}秒", path::base_name(file_path), dynamic);
  return dynamic;
}

// A TimeoutError of the load's own, or the end of its readings when their time, which is the
// caller's, ran out first.
bool counts_as_timing_out(const Error& error) {
  return error.is(PyExc_TimeoutError) || apart::is_abandonment(error);
}

// The result of a load that ends within the grace wait. Every failure is logged and gives nothing.
std::optional<py::object> late_result(const BackgroundCall& load, const Text& file_path) {
  const auto log_abandonment = [&] {
    log::error("文件 {} 最终超时，快速失败避免卡死", file_path);
    log::warning("注意：后台任务将继续完成（不会影响后续处理）");
  };
  if (!load.wait(kGraceSeconds)) {
    log_abandonment();
    return std::nullopt;
  }
  return catching(
      PyExc_BaseException, [&] { return load.result(); },
      [&](const Error& error) {
        if (counts_as_timing_out(error)) {
          return log_abandonment();
        }
        if (!error.is(PyExc_Exception)) error.raise();
        log::error("等待文件 {} 加载时发生异常: {}", file_path, error);
        log::warning("忽略该异常，继续处理");
      });
}

// For a load that has overrun its limit: what it yields within the grace wait, else
// FileLoadTimeoutException.
std::optional<Text> overdue_text(const BackgroundCall& load, const Text& file_path, Int seconds) {
  log::warning("文件 {} 加载超时（{}秒），短暂等待后跳过...", file_path, seconds);
  const std::optional<py::object> result = late_result(load, file_path);
  if (!result) raise_timeout(file_path);
  log::info("延长等待后成功获取结果: {}", file_path);
  return Text::or_none(*result);
}

// What a load that has ended returned. Nothing when it counts as timing out; other errors pass.
std::optional<py::object> timely_result(const BackgroundCall& load) {
  return catching(
      PyExc_BaseException, [&] { return load.result(); },
      [](const Error& error) {
        if (!counts_as_timing_out(error)) {
          error.raise();
        }
      });
}

}  // namespace

Int get_dynamic_timeout(const Text& file_path) {
  return attempt(
      [&] {
        return static_cast<Int>(base_seconds(path::extension(file_path)) *
                                size_factor(megabytes_of(file_path)));
      },
      [&](const Error& error) {
        log::warning("计算文件 {} 超时时间失败: {}", file_path, error);
        return kSecondsForUnknownSize;
      });
}

std::optional<Text> load_document_with_timeout(const Text& file_path, const LoadOptions& options,
                                               std::optional<Int> seconds) {
  const Text name = path::base_name(file_path);
  log_start(file_path, options);
  const Stopwatch stopwatch;
  const Int limit = limit_for(file_path, seconds);
  const BackgroundCall load = start_loading(file_path, options, limit);
  log::info("📂 [文档加载-执行] 开始识别文件: {}, 超时={}秒", name, limit);

  if (!load.wait(static_cast<double>(limit))) return overdue_text(load, file_path, limit);
  const std::optional<py::object> result = timely_result(load);
  if (!result) raise_timeout(file_path);
  std::optional<Text> text = Text::or_none(*result);
  log::info("📂 [文档加载-成功] 文件={}, 耗时={:.2f}秒, 内容长度={}字符", name, stopwatch.seconds(),
            text ? text->size() : 0);
  return text;
}

}  // namespace ai
