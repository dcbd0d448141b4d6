#include "organise/priority_run.h"

#include "consolidate/name_merge.h"
#include "core/host.h"
#include "core/log.h"
#include "core/progress.h"
#include "organise/filing.h"
#include "organise/output_folder.h"
#include "organise/standard_run.h"
#include "organise/worker_count.h"
#include "pipeline/priority_step.h"
#include "support/paths.h"

namespace ai {
namespace {

std::optional<Client> try_settings(const ModelSettings& model) {
  return attempt(
      [&] {
        log::info("🎯 自定义提示词优先级模式 - 使用用户配置的LLM类型: {}", model.kind);
        log::info("🎯 API地址: {}", log::endpoint(model.endpoint.api_base));
        log::info("🎯 模型名称: {}", model.endpoint.model_name);
        Client client = create_llm(model);
        log::info("🎯 自定义提示词优先级模式LLM创建成功: {}/{}", model.kind,
                  model.endpoint.model_name);
        return client;
      },
      [](const Error& error) { log::error("🎯 自定义提示词优先级模式LLM创建失败: {}", error); });
}

void log_existing_categories(const Text& output_folder) {
  if (!path::exists(output_folder)) return;
  attempt(
      [&] {
        std::vector<Text> names = path::subfolder_names(output_folder);
        std::erase_if(names, [](const Text& name) { return name.starts_with("."); });
        log::info("🎯 找到现有分类供自定义提示词参考: {}", names);
      },
      [](const Error& error) { log::warning("获取现有分类失败: {}", error); });
}

// The host's record of what the prompt asks for, or None.
py::object refine_prompt(const FileOptions& options, const Client& client) {
  if (options.custom_prompt.is_blank()) return py::none();
  return attempt(
      [&] {
        const py::object refine = host::kRefineUserPrompt.load();
        log::info("🎯 开始用 AI 完善用户提示词: {}", options.custom_prompt);
        py::object refined = refine(options.custom_prompt, client.object(), options.language.name);
        log::info("🎯 提示词完善完成: 维度={}, 需要内容={}",
                  get(refined, "classification_dimension"), get(refined, "needs_content"));
        return refined;
      },
      [](const Error& error) {
        log::warning("⚠️ 提示词完善失败，使用原始提示词: {}", error);
        return py::none();
      });
}

// The calling thread's side of a run: it alone reports progress and files results.
class PriorityRun {
 public:
  PriorityRun(const py::list& files, const OrganiseOptions& options)
      : entries_(file_entries(files)), options_(options) {}

  Plan classify_all(const py::object& refined_info) {
    log::info("🎯 开始使用自定义提示词优先级处理 {} 个文件", total());
    const Int workers =
        choose_pool_size(options_.max_workers, entries_, options_.each_file.load.is_local);
    log::info("🚀 使用 {} 线程并行处理文件", workers);

    const auto step = std::make_shared<PriorityStep>(
        options_.model, options_.each_file, options_.priority.confidence_threshold, refined_info);
    ThreadPool::run(workers, [&](const ThreadPool& pool) {
      std::vector<ThreadPool::Task> tasks;
      tasks.reserve(entries_.size());
      for (const FileEntry& entry : entries_) {
        tasks.push_back(pool.submit([step, entry] { return step->process(entry).record(); }));
      }
      ThreadPool::as_finished(tasks, [&](std::size_t i) { collect(entries_[i], tasks[i]); });
    });
    return finish();
  }

 private:
  Int total() const { return std::ssize(entries_); }

  void collect(const FileEntry& entry, const ThreadPool::Task& task) {
    const auto file_exception = [&](const Error& error) {
      log::error("处理文件时出现异常 {}: {}", entry.name_or_unknown(), error);
      filing_.file_exception(entry, error);
    };
    const auto result =
        attempt([&] { return FileResult(ThreadPool::result(task)); }, file_exception);
    count_file(result ? ProgressLine::Write : ProgressLine::Omit);
    if (result) filing_.file(entry, *result);
  }

  void count_file(ProgressLine line) {
    ++finished_;
    options_.progress_callback.report(
        finished_,
        [&] {
          if (line == ProgressLine::Omit) return;
          log::info("🎯 进度更新: {}/{} ({}%)", finished_, total(), percentage(finished_, total()));
        },
        [](const Error& error) { log::error("进度回调出错: {}", error); });
  }

  Plan finish() const {
    const Plan& plan = filing_.plan();
    log::info("🎯 自定义提示词优先级处理完成: {} 个分类", plan.category_count());
    post_merge_categories(plan);
    plan.dict()["processing_info"] = py::dict(
        "mode"_a = "custom_prompt_priority", "custom_prompt"_a = options_.each_file.custom_prompt,
        "total_files"_a = total(), "classified_files"_a = plan.entry_count(),
        "unclassified_files"_a = length(plan.unclassified()));
    return plan;
  }

  std::vector<FileEntry> entries_;
  const OrganiseOptions& options_;
  Filing filing_{Mode::Priority, options_.each_file.language.or_chinese()};
  Int finished_ = 0;
};

}  // namespace

Plan organise_with_priority(const py::list& files, const OrganiseOptions& options) {
  const std::optional<Client> client = try_settings(options.model);
  if (!client) {
    log::info("回退到标准分类处理方式");
    return organise_standard(files, options);
  }
  if (options.match_existing) log_existing_categories(options.output_folder);
  return PriorityRun(files, options).classify_all(refine_prompt(options.each_file, *client));
}

}  // namespace ai
