/*
 * Classifies a list of folders on a thread pool and gathers the results in a plan. After a trial
 * client shows that the settings work, the folders go out in small batches; pool threads judge
 * them, and the calling thread files each verdict as its task finishes. A folder that fails is
 * filed as unclassified with its error, so one bad entry does not stop the rest. The plan, the
 * counter and the progress callback belong to the calling thread and need no lock.
 */
#include "folders/run.h"

#include "core/host.h"
#include "core/log.h"
#include "core/progress.h"
#include "llm/thread_client.h"
#include "support/clock.h"
#include "support/error.h"
#include "support/paths.h"
#include "support/signature.h"

namespace ai {
namespace {

constexpr Int kClientRetries = 3;
constexpr Int kLargestBatch = 5;
constexpr Int kBatchesWanted = 4;
constexpr double kBatchPauseSeconds = 0.05;
constexpr double kProgressPauseSeconds = 0.01;

py::object name_for_log(const py::object& entry) { return get(entry, "folder_name", "未知"); }

py::dict unclassified(const py::object& folder_path, const py::object& name, const Text& error) {
  return py::dict("original_path"_a = folder_path, "folder_name"_a = name, "error"_a = error);
}

// Where one folder goes in the plan, and its record there.
struct Verdict {
  // Filed as it stands: for a classified folder its paths, name and confidence, for an
  // unclassified one its path, name and error.
  py::dict record;
  std::optional<Classification> classification = std::nullopt;  // Nothing: unclassified.
};

Verdict failure(const py::object& entry, const Error& error) {
  return {unclassified(get(entry, "folder_path", ""), get(entry, "folder_name", ""), error.text())};
}

// Runs on a pool thread. Throws only for an entry that is no dict.
Verdict judge(const py::object& entry, const FolderCriteria& criteria,
              const ThreadClient& clients) {
  // Stands outside the attempt, so this error leaves the task and is caught where its result is
  // collected.
  require_type("folder_info", entry, PyDict_Type);
  const auto classify = [&] {
    // A missing key throws here and makes the folder unclassified; the failure record then holds
    // "" in its place. relative_path may be missing.
    const py::object name = entry["folder_name"];
    const py::object folder_path = entry["folder_path"];
    const py::object relative_path = get(entry, "relative_path", "");
    const Client client = clients.get();
    const Folder folder{require_type("folder_name", name, PyUnicode_Type),
                        Text::or_none(relative_path)};
    // A model failure comes back as a classification of "Other" with low confidence, but a timeout
    // throws and leaves the folder unclassified.
    const Classification classification = safe_classify_folder(folder, criteria, client);
    return Verdict{
        py::dict("original_path"_a = folder_path, "folder_name"_a = name,
                 "relative_path"_a = relative_path, "confidence"_a = classification.confidence()),
        classification};
  };
  return attempt(classify, [&](const Error& error) {
    log::error("处理文件夹 {} 时出错: {}", name_for_log(entry), error);
    return failure(entry, error);
  });
}

// Only the calling thread touches a run: its pool threads work on copies.
class FolderRun {
 public:
  FolderRun(std::vector<py::object> entries, FolderRunOptions options)
      : entries_(std::move(entries)),
        options_(std::move(options)),
        clients_([model = options_.model] {
          Client client = create_robust_llm(model, kClientRetries);
          log::info("🔧 文件夹分类线程 {} 创建了独立的 LLM 实例", Thread::current_name());
          return client;
        }) {}

  Plan run() {
    if (entries_.empty()) {
      log::warning("没有文件夹需要处理");
    } else if (check_model_settings()) {
      // Made only after the settings have passed, so a run that cannot reach a client leaves no
      // empty output folder.
      path::make_folders(options_.output_folder);
      classify_in_batches();
      log::info("文件夹分类完成，处理了 {} 个文件夹", filed_);
    }
    return plan_;
  }

 private:
  Int total() const { return std::ssize(entries_); }

  // When no client can be made, leaves every folder unclassified and returns false.
  bool check_model_settings() const {
    // The client made here is dropped; the pool threads make their own. Trying once first gives
    // one error for the whole run, not one for each folder.
    const auto check = [&] {
      create_robust_llm(options_.model, kClientRetries);
      log::info("LLM初始化成功: {}/{}", options_.model.kind, options_.model.endpoint.model_name);
      return true;
    };
    return attempt(check, [&](const Error& error) {
      const Text message = fmt("LLM初始化失败: {}", error);
      log::error.write(message);
      for (const py::object& entry : entries_) {
        plan_.add_unclassified(unclassified(entry["folder_path"], entry["folder_name"], message));
      }
      return false;
    });
  }

  void classify_in_batches() {
    // A quarter of the folders, but from 1 to 5: 3 folders give size 1, 12 give 3 and 100 give 5.
    // The lower bound also keeps the division below from dividing by zero.
    const Int size = std::clamp<Int>(total() / kBatchesWanted, 1, kLargestBatch);
    // Rounds up, so that a remainder gets a batch: 22 folders in fives make (22 + 4) / 5 = 5
    // batches, the last one of 2.
    const Int batches = (total() + size - 1) / size;
    log::info("使用批处理模式，批次大小: {}", size);
    log::info("🚀 使用 {} 线程并行处理文件夹分类", options_.max_workers);
    ThreadPool::run(options_.max_workers, [&](const ThreadPool& pool) {
      for (Int batch = 0; batch < batches; ++batch) {
        const Int start = batch * size;
        classify(pool, std::span(entries_).subspan(start, std::min(size, total() - start)));
        sleep_for(kBatchPauseSeconds);
        log::info("完成批次 {}/{}", batch + 1, batches);
      }
    });
  }

  void classify(const ThreadPool& pool, std::span<const py::object> batch) {
    // Sized once and never resized, so each task can write its own slot without a lock. The tasks
    // share ownership, which keeps the slots alive even if this method is left early by an
    // exception.
    const auto verdicts = std::make_shared<std::vector<Verdict>>(batch.size());
    std::vector<ThreadPool::Task> tasks;
    tasks.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
      tasks.push_back(pool.submit(
          [verdicts, i, entry = batch[i], criteria = options_.criteria, clients = clients_] {
            (*verdicts)[i] = judge(entry, criteria, clients);
            return py::none();
          }));
    }
    // Verdicts are filed in the order in which tasks finish, so the order within the plan can
    // differ from that of the input.
    ThreadPool::as_finished(tasks, [&](std::size_t i) {
      // Fetching the result rethrows what the task threw. Its slot is then still empty and is
      // filled with a failure before it is filed.
      attempt([&] { ThreadPool::result(tasks[i]); },
              [&](const Error& error) {
                log::error("文件夹 {} 处理异常: {}", name_for_log(batch[i]), error);
                (*verdicts)[i] = failure(batch[i], error);
              });
      file((*verdicts)[i]);
    });
  }

  // Counts unclassified folders too, so the progress reaches the total even when some fail.
  void file(const Verdict& verdict) {
    ++filed_;
    if (const auto& found = verdict.classification) {
      // The model's names are cleaned before they serve as keys in the plan, so two that clean to
      // the same name share one entry.
      const Text category = host::sanitize_filename(found->category());
      const Text subcategory = host::sanitize_filename(found->subcategory());
      plan_.category(category).subcategory(subcategory).add(verdict.record);
    } else {
      plan_.add_unclassified(verdict.record);
    }
    options_.progress_callback.report(filed_, [&] {
      log::info("文件夹分类进度: {}/{} ({}%)", filed_, total(), percentage(filed_, total()));
      sleep_for(kProgressPauseSeconds);
    });
  }

  // The batches are spans into this vector, so it must not change while a run is under way.
  std::vector<py::object> entries_;
  FolderRunOptions options_;
  ThreadClient clients_;
  Plan plan_{kFolderPlan};
  Int filed_ = 0;
};

}  // namespace

// The list's elements are copied out first, so a progress callback that changes the Python list
// does not disturb the batches.
Plan process_folder_classification(const py::list& entries, const FolderRunOptions& options) {
  return FolderRun(elements(entries), options).run();
}

}  // namespace ai
