#include "organise/standard_run.h"

#include "core/globals.h"
#include "core/log.h"
#include "duplicates/filter.h"
#include "organise/completion.h"
#include "organise/output_folder.h"
#include "organise/progress_monitor.h"
#include "organise/worker_count.h"
#include "pipeline/clients.h"
#include "support/clock.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr std::size_t kRuleWidth = 80;

void log_parameters(const py::list& files, const OrganiseOptions& options) {
  const Text rule(std::string(kRuleWidth, '='));
  const LoadOptions& load = options.each_file.load;
  log::info.write(rule);
  log::info("📁 [目录处理-开始] 文件数={}, 线程数={}", files.size(), options.max_workers);
  log::info("📁 [目录处理-参数] llm_type={}, model={}, api_base={}", options.model.kind,
            options.model.endpoint.model_name, log::endpoint(options.model.endpoint.api_base));
  log::info("📁 [目录处理-参数] image_recognition={}, language={}", load.image_recognition_method,
            options.each_file.language.name);
  log::info("📁 [目录处理-参数] enable_aggregation={}, max_categories={}",
            options.standard.aggregate, options.standard.max_categories);
  log::info("📁 [目录处理-参数] moonshot_key={}", log::presence(has_text(load.moonshot_key)));
  log::info.write(rule);
}

std::vector<FileEntry> entries_to_organise(const py::list& files, const OrganiseOptions& options) {
  if (!options.standard.remove_duplicates) {
    log::info("文件去重功能已禁用");
    return file_entries(files);
  }
  log::info("启用文件去重功能");
  return file_entries(deduplicate_files_by_content(files, options.progress_callback));
}

void use_tesseract_at(const std::optional<Text>& program) {
  if (!has_text(program) || !globals::kHasPytesseract.is_set()) return;
  log::info("存在tesseract_path {}", program);
  globals::kPytesseract.get().attr("pytesseract").attr("tesseract_cmd") = *program;
}

FileOptions file_options(const OrganiseOptions& options) {
  FileOptions each_file = options.each_file;
  each_file.load.online_model =
      options.model.endpoint.model_name;  // This mode has no setting for it.
  if (!options.match_existing) return each_file;
  if (const auto names = get_existing_categories(options.output_folder); !names.empty()) {
    each_file.match_existing = options.match_existing;
    each_file.existing_categories = to_python(names);
  } else {
    log::info("警告：输出目录下没有找到任何分类目录，将使用默认分类方式");
  }
  return each_file;
}

// The part of a run in which workers are about.
class StandardRun {
 public:
  StandardRun(const std::vector<FileEntry>& entries, const OrganiseOptions& options)
      : options_(options),
        workload_(std::make_shared<Workload>(Workload{
            .queue = FileQueue(entries),
            .options = file_options(options),
            .clients = worker_clients(options.model),
            .ledger = {.progress_callback = options.progress_callback,
                       .total_files = std::ssize(entries)},
            .filing = Filing(Mode::Standard, options.each_file.language.or_chinese()),
        })),
        crew_(workload_) {}

  Plan classify_all() {
    log::info("\n共找到 {} 个文件需要处理", workload_->ledger.total_files);
    const double start_time = now();
    start_workers();
    const auto log_failure = [](const Error& error) { log::error("监控过程中出错: {}", error); };
    attempt([&] { ProgressMonitor(crew_, start_time).watch(); }, log_failure);
    attempt([&] { crew_.wait_for_queue(); }, log_failure);
    crew_.wait_for_threads();
    file_what_is_left();
    log_summary(*workload_, now() - start_time);
    return workload_->filing.plan();
  }

 private:
  void start_workers() {
    const Int count = choose_worker_count(workload_->queue.entries(), options_);
    log::info("启动 {} 个工作线程处理 {} 个文件", count, workload_->ledger.total_files);
    for (Int number = 1; number <= count; ++number) crew_.start_worker(fmt("Worker-{}", number));
  }

  // What nobody took, and what a worker took and died of. Since no path is filed twice, a straggler
  // cannot change the plan after this.
  void file_what_is_left() {
    Workload& work = *workload_;
    if (work.client_failure) work.filing.file_remaining(work.queue.waiting(), *work.client_failure);
    work.filing.file_remaining(work.queue.entries(), kUnknownError);
  }

  const OrganiseOptions& options_;
  std::shared_ptr<Workload> workload_;
  Crew crew_;
};

}  // namespace

Plan organise_standard(const py::list& files, const OrganiseOptions& options) {
  reset_processed_count();
  log_parameters(files, options);
  const std::vector<FileEntry> entries = entries_to_organise(files, options);
  if (entries.empty()) {
    log::warning("没有文件需要处理");
    return Plan();
  }
  use_tesseract_at(options.standard.tesseract_path);

  // This client proves the settings, and later serves the consolidation. Workers have their own.
  Filing undone(Mode::Standard, options.each_file.language.or_chinese());
  const auto client = attempt(
      [&] {
        Client created = create_run_client(options.model);
        log::info("LLM初始化成功: {}/{}", options.model.kind, options.model.endpoint.model_name);
        return created;
      },
      [&](const Error& error) { undone.file_remaining(entries, report_no_client(error)); });
  if (!client) return undone.plan();

  path::make_folders(options.output_folder);
  const Plan plan = StandardRun(entries, options).classify_all();
  return consolidate(plan, *client, options, std::ssize(entries));
}

}  // namespace ai
