#include "organise/worker.h"

#include "core/log.h"
#include "pipeline/clients.h"
#include "support/clock.h"

namespace ai {
namespace {

constexpr double kBreakerPollSeconds = 1;
constexpr double kPauseAfterErrorSeconds = 0.5;

class Worker {
 public:
  explicit Worker(Workload& workload) : work_(workload) {}

  void run() {
    log::info("工作线程 {}({}) 启动", name_, ident_);
    if (!obtains_client()) return;
    while (!work_.queue.empty()) {
      attempt([&] { take_turn(); }, [&](const Error& error) { recover(error); });
    }
    log::info("工作线程 {} 结束", ident_);
  }

 private:
  // A worker that cannot create its client ends at once, and leaves the run the reason.
  bool obtains_client() {
    const auto give_up = [&](const Error& error) {
      work_.client_failure = report_no_client(error);
    };
    return attempt([&] { return work_.clients.get(); }, give_up).has_value();
  }

  // After a turn that failed: it counts against the breaker, and the worker pauses.
  void recover(const Error& error) {
    log::error("工作线程 {} 出现严重错误: {}", ident_, error);
    work_.breaker.record_failure(ErrorKind::Other);
    sleep_for(kPauseAfterErrorSeconds);
  }

  void take_turn() {
    if (waits_for_breaker()) return;
    const std::optional<FileEntry> entry = work_.queue.take();
    if (!entry) return;
    finally([&] { work_on(*entry); }, [&] { work_.queue.finish(); });
  }

  // While the breaker is open, the turn is a short wait.
  bool waits_for_breaker() {
    const std::optional<double> seconds = work_.breaker.remaining_pause();
    if (!seconds) return false;
    log::warning("线程 {}: 断路器已打开，跳过处理。剩余等待时间: {:.1f}秒", name_, seconds);
    sleep_for(kBreakerPollSeconds);
    return true;
  }

  void work_on(const FileEntry& entry) {
    attempt([&] { process(entry); }, [&](const Error& error) { salvage(entry, error); });
  }

  // Here and below the file is filed first, because replacing the client can fail.
  void process(const FileEntry& entry) {
    const FileResult result =
        process_single_file(entry, work_.clients.get(), work_.options, work_.ledger);
    std::optional<ErrorKind> failure;
    if (const auto error = result.error()) {
      failure = error_kind(*error);
      work_.breaker.record_failure(*failure);
    } else {
      work_.breaker.record_success();
    }
    work_.filing.file(entry, result);
    if (failure == ErrorKind::Network) replace_client();
  }

  void salvage(const FileEntry& entry, const Error& error) {
    log::error("线程 {} 处理文件时出错: {}", ident_, error);
    work_.breaker.record_failure(ErrorKind::Other);
    work_.filing.file_exception(entry, error);
    if (error.text().lower().contains_any({"timeout", "ssl", "connection", "超时"})) {
      replace_client();
    }
  }

  // When this throws, the thread has no client, and its next entry tries to create one.
  void replace_client() {
    if (work_.clients.discard()) log::info("🔄 线程 {} 已销毁 LLM 实例", name_);
    work_.clients.get();
  }

  Workload& work_;
  Text name_ = Thread::current_name();
  py::object ident_ = Thread::current_ident();
};

}  // namespace

void work_through(Workload& workload) { Worker(workload).run(); }

}  // namespace ai
