#include "pipeline/priority_step.h"

#include "core/log.h"
#include "llm/classifier.h"
#include "llm/guarded.h"
#include "loading/time_limit.h"
#include "pipeline/clients.h"
#include "pipeline/default_category.h"

namespace ai {
namespace {

constexpr Int kAttempts = 2;
constexpr Int kAttemptSeconds = 60;

py::object ask(const Subject& subject, const Client& client, const py::object& refined_info) {
  return classify_with_hard_timeout(
      [subject, client, refined_info] {
        return classify_with_prompt_priority(subject, client, refined_info).record();
      },
      py::int_(kAttemptSeconds), client);
}

}  // namespace

PriorityStep::PriorityStep(const ModelSettings& model, FileOptions each_file,
                           double confidence_threshold, py::object refined_info)
    : options_(std::move(each_file)),
      confidence_threshold_(confidence_threshold),
      refined_info_(std::move(refined_info)),
      clients_(worker_clients(model)) {}

FileResult PriorityStep::process(const FileEntry& entry) {
  entry.check();
  return attempt(
      [&] {
        if (ledger_.is_classified(entry.path())) return FileResult::skipped(entry, kRepeatedFile);
        return classify(entry, {.content = content_of(entry),
                                .custom_prompt = options_.custom_prompt,
                                .filename = entry.path(),
                                .reference_items = options_.reference_items,
                                .language = options_.language});
      },
      [&](const Error& error) {
        log::error("自定义提示词处理文件失败: {} - {}", entry.name(), error);
        return FileResult::failed(entry, error.text());
      });
}

Text PriorityStep::content_of(const FileEntry& entry) const {
  if (truthy(refined_info_) && !truthy(get(refined_info_, "needs_content", true))) {
    log::info("⚡ 按维度'{}'分类，跳过内容加载: {}", get(refined_info_, "classification_dimension"),
              entry.name());
    return {};
  }
  const auto content =
      attempt([&] { return load_document_with_timeout(entry.path(), options_.load); },
              [&](const Error& error) {
                log::warning("加载文件内容失败，仅使用文件名: {}, 错误: {}", entry.name(), error);
              });
  return content.value_or(Text());
}

FileResult PriorityStep::classify(const FileEntry& entry, const Subject& subject) {
  bool renewed = false;
  for (Int number = 1;; ++number) {
    const Client client = clients_.get();
    if (renewed) {
      log::info("🔄 [重试] 文件={}, 第{}次尝试，使用新建的LLM客户端", entry.name(), number);
    }
    Verdict verdict = Verdict::go_on();
    const auto answer =
        attempt([&] { return ask(subject, client, refined_info_); },
                [&](const Error& error) { verdict = give_up_after(error, entry, number); });
    if (answer) verdict = judge(entry, *answer, number);
    if (verdict.stops()) return verdict.value();
    renewed = !answer;
  }
}

PriorityStep::Verdict PriorityStep::give_up_after(const Error& error, const FileEntry& entry,
                                                  Int number) const {
  const bool was_last = number == kAttempts;
  if (error.is(PyExc_TimeoutError)) {
    log::warning("⏰ [AI超时] 文件={}, 第{}次尝试超时({}秒)", entry.name(), number,
                 kAttemptSeconds);
    discard_client();
    if (!was_last) return Verdict::go_on();
    return Verdict::stop_with(FileResult::failed(
        entry, fmt("AI服务连续超时({}秒×2次)，请检查网络或AI服务状态", kAttemptSeconds)));
  }
  Text description = fmt("{}: {}", type_name(error), error);
  log::error("❌ [AI分类错误] 文件={}, 第{}次, {}", entry.name(), number, description);
  if (was_last || !error.text().lower().contains_any({"timeout", "connection", "ssl"})) {
    return Verdict::stop_with(FileResult::failed(entry, description));
  }
  discard_client();
  return Verdict::go_on();
}

PriorityStep::Verdict PriorityStep::judge(const FileEntry& entry, const py::object& answer,
                                          Int number) {
  std::optional<Classification> found;
  if (truthy(answer)) found = Classification(answer);
  const auto is_sure = [&] { return found && found->confidence() >= confidence_threshold_; };
  if (is_sure() && !has_usable_category(*found)) {
    log::warning("文件 {} 的分类结果无效 (尝试 {}/{})", entry.name(), number, kAttempts);
    if (number < kAttempts) return Verdict::go_on();
    log::warning("文件 {} 的分类结果无效，根据文件类型设置默认分类", entry.name());
    found = default_classification(entry.name(), options_.language.or_chinese());
  }
  if (is_sure()) {
    ledger_.mark_classified(entry.path());
    log::info("🎯 自定义提示词分类完成: {} -> {} (置信度: {:.2f})", entry.name(), found->category(),
              found->confidence());
    return Verdict::stop_with(FileResult::classified(entry, *found));
  }
  const double confidence = found ? found->confidence() : 0.0;
  log::warning("自定义提示词分类置信度不足: {} (置信度: {:.2f})", entry.name(), confidence);
  return Verdict::stop_with(FileResult::failed(entry, fmt("分类置信度不足 ({:.2f})", confidence)));
}

void PriorityStep::discard_client() const {
  if (clients_.discard()) {
    log::info("🔄 线程 {} 已销毁 LLM 实例，下次将重建", Thread::current_name());
  }
}

}  // namespace ai
