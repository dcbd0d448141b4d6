#include "rename/batch.h"

#include "core/log.h"
#include "core/progress.h"
#include "llm/thread_client.h"
#include "rename/result.h"
#include "support/error.h"
#include "support/signature.h"

namespace ai {
namespace {

constexpr Int kClientRetries = 3;
constexpr double kWorkerExitSeconds = 3;

Text model_name_for_workers(const LoadOptions& service, const Client& host_client) {
  if (has_text(service.model_name)) return *service.model_name;
  return find_attribute(host_client.object(), "model_name").value_or(Text(kDefaultModel));
}

Client client_for_this_thread(const LoadOptions& service, const Client& host_client) {
  const bool has_endpoint = has_text(service.api_base);
  // Without an address, a new client goes to the default online service with the user's text and
  // key: only where the host's own client goes there too, and the run may go online.
  if (!has_endpoint && (service.is_local || !host_client.uses_default_service())) {
    return host_client;
  }
  const auto create = [&] {
    const Endpoint endpoint{.api_base = service.api_base,
                            .api_key = service.api_key,
                            .model_name = model_name_for_workers(service, host_client)};
    Client client = create_robust_llm(
        {.kind = Text(has_endpoint ? "custom" : "openai"), .endpoint = endpoint}, kClientRetries);
    log::info("🔧 重命名线程 {} 创建了独立的 LLM 实例", Thread::current_name());
    return client;
  };
  return best_effort(create).value_or(host_client);
}

// On a worker even an exit request counts as a failure: all it could end is that one thread, and
// the files that were left to it would go without a record.
template <class Body, class Handler>
auto on_worker(Body&& body, Handler&& on_error) {
  return catching(PyExc_BaseException, std::forward<Body>(body), std::forward<Handler>(on_error));
}

// Shared by the caller and its workers. Its counters need no lock: each changes within one plain
// C++ statement.
class Batch : public std::enable_shared_from_this<Batch> {
 public:
  Batch(std::vector<py::object> paths, const Client& host_client, BatchOptions options)
      : paths_(std::move(paths)),
        options_(std::move(options)),
        clients_([service = options_.rename.load, host_client] {
          return client_for_this_thread(service, host_client);
        }),
        records_(paths_.size()) {}

  py::list run() {
    log::info("开始批量重命名 {} 个文件，使用 {} 个线程", total(), options_.max_workers);
    const Int workers = std::clamp<Int>(options_.max_workers, 1, total());
    log::info("🚀 使用 {} 线程并行重命名（用户设置: {}）", workers, options_.max_workers);
    on_any_error([&] { work_with(workers); }, [&] { taken_ = total(); });
    if (fatal_) fatal_->raise();

    const Int successes = std::ranges::count_if(records_, is_successful_rename);
    log::info("批量重命名完成: 成功 {} 个，失败 {} 个", successes, total() - successes);
    return to_python(records_);
  }

 private:
  Int total() const { return std::ssize(paths_); }

  void work_with(Int workers) {
    const py::object done = import_from("threading", "Semaphore")(0);
    const py::dict names;
    std::vector<Thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (Int i = 0; i < workers; ++i) {
      threads.emplace_back([batch = shared_from_this(), done, names, i] {
        names[py::int_(i)] = Thread::current_name();
        on_worker([&] { batch->work(); }, [&](const Error& error) { batch->fatal_ = error; });
        done.attr("release")();
      });
    }
    for (Int i = 0; i < workers; ++i) done.attr("acquire")();
    // All that is left for a worker to do is to let go of its client.
    for (Int i = 0; i < workers; ++i) {
      if (!threads[i].join(kWorkerExitSeconds)) {
        log::warning("重命名线程 {} 仍在运行，强制继续", py::object(names[py::int_(i)]));
      }
    }
  }

  void work() {
    while (taken_ < total()) {
      const Int index = taken_++;
      records_[index] = rename(index);
      ++finished_;
      report(index);
    }
  }

  py::dict rename(Int index) const {
    const py::object& element = paths_[index];
    return on_worker(
        [&] {
          const Text file_path = require_type("file_path", element, PyUnicode_Type);
          return rename_single_file(file_path, clients_.get(), options_.rename, {index, total()});
        },
        [&](const Error& error) {
          log::error("工作线程出错: {}", error);
          return failed_rename(element, fmt("线程执行出错: {}", error));
        });
  }

  void report(Int index) const {
    if (truthy(options_.status_callback)) {
      on_worker([&] { options_.status_callback(paths_[index], records_[index]); },
                [](const Error& error) { log::error("状态回调出错: {}", error); });
    }
    if (options_.progress_callback.is_set()) {
      on_worker([&] { options_.progress_callback(percentage(finished_, total())); },
                [](const Error& error) { log::error("进度回调出错: {}", error); });
    }
  }

  std::vector<py::object> paths_;
  BatchOptions options_;
  ThreadClient clients_;
  std::vector<py::object> records_;
  Int taken_ = 0;
  Int finished_ = 0;
  std::optional<Error> fatal_;  // What ended a worker: a failure while one was being logged.
};

}  // namespace

py::list rename_files_batch(const py::list& file_paths, const Client& host_client,
                            const BatchOptions& options) {
  if (file_paths.empty()) return py::list();
  return std::make_shared<Batch>(elements(file_paths), host_client, options)->run();
}

}  // namespace ai
