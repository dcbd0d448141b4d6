#include "pipeline/single_file.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/watchdog.h"
#include "llm/classifier.h"
#include "llm/guarded.h"
#include "llm/matcher.h"
#include "loading/time_limit.h"
#include "pipeline/default_category.h"
#include "pipeline/outcome.h"
#include "pipeline/result_cache.h"
#include "support/clock.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr Int kMebibyte = Int{1024} * 1024;
constexpr Int kLargeFileBytes = 100 * kMebibyte;
constexpr Int kAttempts = 2;
constexpr double kWatchdogSeconds = 45;
constexpr double kMatchConfidence = 1.0;

// The name among `categories` that the matcher's reply stands for, in its listed spelling.
std::optional<Text> listed_name(const Text& reply, const py::list& categories) {
  if (reply.is_one_of({kNoMatch.chinese, kNoMatch.english})) return std::nullopt;
  if (categories.contains(reply)) return reply;
  const Text wanted = reply.strip().lower();
  for (const Text& name : texts(categories)) {
    if (name.strip().lower() == wanted) return name;
  }
  return std::nullopt;
}

// One file's way from the disk to a classification.
class Journey {
 public:
  Journey(const FileEntry& entry, const Client& client, const FileOptions& options)
      : entry_(entry),
        client_(client),
        options_(options),
        path_(entry.path()),
        name_(entry.name()),
        subject_{.content = {},
                 .custom_prompt = options.custom_prompt,
                 .reference_items = options.reference_items,
                 .language = options.language} {
    if (options.reference_items.uses_filename()) subject_.filename = path::stem(path_);
  }

  FileResult travel() {
    if (const Step examined = examine(); examined.stops()) return failed(examined.value());
    if (const Step loaded = load(); loaded.stops()) return failed(loaded.value());
    return catching(
        PyExc_TimeoutError, [&] { return FileResult::classified(entry_, classify()); },
        [&](const Error& error) {
          log::error("文件 {} 分类超时，跳过此文件: {}", name_, error);
          return failed(fmt("文件分类超时: {}", error));
        });
  }

  // Whether the model's reply named the category itself: only such an answer is worth keeping for
  // later runs.
  bool has_answer() const { return answered_; }

 private:
  // A step before the classification: it may stop the journey with the file's error.
  using Step = Outcome<Text>;
  // An attempt at the classification: it may stop the attempts with the model's answer.
  using Answer = Outcome<Reading>;

  FileResult failed(const Text& error) const { return FileResult::failed(entry_, error); }

  Step examine() const {
    if (!path::exists(path_)) {
      log::warning("文件不存在: {}", path_);
      return Step::stop_with("文件不存在");
    }
    attempt(
        [&] { note_large_size(); },
        [&](const Error& error) { log::warning("无法获取文件大小: {}, 错误: {}", name_, error); });
    if (name_.starts_with("~$") || name_.starts_with(".~")) {
      log::info("警告：文件 {} 是临时文件，跳过处理", name_);
      return Step::stop_with("临时文件，跳过处理");
    }
    return Step::go_on();
  }

  void note_large_size() const {
    if (const Int bytes = path::size(path_); bytes > kLargeFileBytes) {
      log::info("📁 处理大文件: {} ({:.1f}MB)，将只读取前几页内容", name_,
                static_cast<double>(bytes) / kMebibyte);
    }
  }

  Step load() {
    if (!options_.reference_items.uses_content()) return Step::go_on();
    const auto unless_named = [&](const Text& error) {
      return subject_.filename ? Step::go_on() : Step::stop_with(error);
    };
    return attempt(
        [&] {
          if (const auto content = load_document_with_timeout(path_, options_.load)) {
            subject_.content = *content;
            return Step::go_on();
          }
          log::info("警告：无法加载文件 {} 的内容 (尝试 1/1)", name_);
          return unless_named("无法加载文件内容且未启用文件名参考");
        },
        [&](const Error& error) {
          if (error.is(globals::kFileLoadTimeoutException.get())) {
            log::error("文件 {} 加载超时: {}", name_, error);
            return Step::stop_with(fmt("文件加载超时：{}", error));
          }
          log::error("加载文件 {} 内容失败 (尝试 1/1): {}", name_, error);
          return unless_named(fmt("加载文件内容失败且未启用文件名参考: {}", error));
        });
  }

  // Throws TimeoutError, after which no second attempt is made.
  Classification classify() {
    for (Int number = 1; number <= kAttempts; ++number) {
      if (number > 1) sleep_for(options_.retry_delay);
      const Answer answer = attempt([&] { return ask_under_watchdog(number); },
                                    [&](const Error& error) {
                                      if (error.is(PyExc_TimeoutError)) error.raise();
                                      log::error("分类文件 {} 时出错 (尝试 {}/{}): {}", name_,
                                                 number, kAttempts, error);
                                      return Answer::go_on();
                                    });
      if (answer.stops()) {
        answered_ = answer.value().names_category;
        return answer.value().classification;
      }
    }
    log::warning("文件 {} 的分类结果无效，根据文件类型设置默认分类", name_);
    return default_classification(name_, options_.language.or_chinese());
  }

  // The model's usable classification, or another attempt.
  Answer ask_under_watchdog(Int number) const {
    std::optional<Reading> answer;
    under_watchdog(
        kWatchdogSeconds,
        [name = name_] { log::error("文件 {} 分类过程被看门狗监控到超时", name); },
        [&] { answer = ask(); });
    if (answer && has_usable_category(answer->classification)) return Answer::stop_with(*answer);
    log::warning("文件 {} 的分类结果无效 (尝试 {}/{})", name_, number, kAttempts);
    return Answer::go_on();
  }

  std::optional<Reading> ask() const {
    if (options_.match_existing) {
      const py::list& categories = options_.existing_categories;
      const Text reply = safe_match_existing_categories(subject_, categories, client_);
      if (reply.empty()) return std::nullopt;
      if (const auto name = listed_name(reply, categories)) {
        return Reading{Classification::of_file(*name, kGeneralSubcategory, kMatchConfidence), true};
      }
      log::info("警告：文件 {} 无法匹配到任何已有分类，将使用默认分类方式", name_);
    }
    return safe_read_classification(subject_, client_);
  }

  const FileEntry& entry_;
  const Client& client_;
  const FileOptions& options_;
  Text path_;
  Text name_;
  Subject subject_;
  bool answered_ = false;
};

void log_start(const FileEntry& entry, const FileOptions& options) {
  log::info("📄 [单文件处理-开始] 文件={}, 路径={}, 线程={}", entry.name(), entry.path(),
            Thread::current_name());
  log::info("📄 [单文件处理-参数] is_local={}, image_recognition={}, online_model={}",
            options.load.is_local, options.load.image_recognition_method,
            options.load.online_model);
  log::info("📄 [单文件处理-参数] match_existing={}, language={}, enable_cache={}",
            options.match_existing, options.language.name, options.use_cache);
}

}  // namespace

FileResult process_single_file(const FileEntry& entry, const Client& client,
                               const FileOptions& options, Ledger& ledger) {
  entry.check();
  log_start(entry, options);
  if (auto cached = options.use_cache ? find_cached_result(entry) : std::nullopt) {
    ledger.count_file(ProgressLine::Omit);
    return *cached;
  }

  bool counts = true;
  const auto process = [&] {
    if (ledger.is_classified(entry.path())) {
      log::info("文件 {} 已经被分类到其他目录，跳过重复分类", entry.name());
      counts = false;
      return FileResult::skipped(entry, "文件已经被分类到其他目录");
    }
    Journey journey(entry, client, options);
    FileResult result = journey.travel();
    if (result.classification()) {
      ledger.mark_classified(entry.path());
      // A wrong key, an outage or a flaky model must not decide the file's category in later runs.
      if (options.use_cache && journey.has_answer()) cache_result(entry, result);
    }
    return result;
  };
  const auto on_error = [&](const Error& error) {
    log::error("处理文件 {} 时出现严重错误: {}", entry.name(), error);
    return FileResult::failed(entry, error.text());
  };
  return finally([&] { return attempt(process, on_error); },
                 [&] {
                   if (counts) ledger.count_file(ProgressLine::Write);
                 });
}

}  // namespace ai
