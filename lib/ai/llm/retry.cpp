#include "llm/retry.h"

#include <cmath>

#include "core/log.h"
#include "support/clock.h"

namespace ai {
namespace {

bool is_worth_waiting_out(const Error& error) {
  return is_rate_limit(error) || error.text().lower().contains("quota exceeded");
}

// Waits before the retry that follows the failed attempt `index`, or throws the error.
void back_off_after(const Error& error, Int index, BackOff back_off) {
  if (!is_worth_waiting_out(error)) error.raise();
  if (index == back_off.max_retries) {
    log::error("429错误重试 {} 次后仍然失败，放弃处理", back_off.max_retries);
    error.raise();
  }
  const double jitter = to_float(import_module("random").attr("uniform")(0, 1));
  const double delay = (back_off.base_delay * std::exp2(static_cast<double>(index))) + jitter;
  log::warning("遇到速率限制错误，等待 {:.1f} 秒后重试 (尝试 {}/{})", delay, index + 1,
               back_off.max_retries);
  log::warning("错误详情: {}", error);
  sleep_for(delay);
}

// Logs the failure and returns whether to go on.
bool pauses_after(const Error& error, Int number, Int attempts) {
  if (!error.is(PyExc_OSError)) {
    log::error("文件操作出现未预期错误: {}", error);
    return false;
  }
  log::warning("文件操作失败 (尝试 {}/{}): {}", number, attempts, error);
  if (number == attempts) {
    log::error("文件操作最终失败: {}", error);
    return false;
  }
  sleep_for(0.5 * static_cast<double>(number));
  return true;
}

}  // namespace

bool is_rate_limit(const Error& error) {
  return error.text().lower().contains_any({"429", "too many requests", "rate limit"});
}

py::object retry_on_rate_limit(const std::function<py::object()>& request, BackOff back_off) {
  for (Int index = 0; index <= back_off.max_retries; ++index) {
    const auto wait = [&](const Error& error) { back_off_after(error, index, back_off); };
    if (auto result = attempt(request, wait)) return *result;
  }
  raise(PyExc_Exception, "重试逻辑异常");
}

py::object safe_file_operation(const std::function<py::object()>& operation, Int attempts) {
  bool go_on = true;
  for (Int number = 1; go_on && number <= attempts; ++number) {
    const auto judge = [&](const Error& error) { go_on = pauses_after(error, number, attempts); };
    if (auto result = attempt(operation, judge)) return *result;
  }
  return py::none();
}

}  // namespace ai
