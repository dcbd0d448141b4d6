/*
 * Works out a new name for one file from its content. Proposal::make drops a copy suffix from the
 * stem, loads the text, asks the model, cleans the answer, adds a date where the rules want one
 * and puts the extension on; a file with too little text is named by its type without asking the
 * model. The members are set on construction and then only read. propose_name logs an error and
 * passes it on, while rename_file_by_content answers it with a name made from the time.
 */
#include "rename/proposal.h"

#include "core/file_types.h"
#include "core/log.h"
#include "rename/cleaning.h"
#include "rename/request.h"
#include "rename/stock_names.h"
#include "support/error.h"
#include "support/names.h"
#include "support/paths.h"

namespace ai {
namespace {

// Counted after stripping: 9 characters lead to a name by type, 10 to a request.
constexpr Int kShortestContent = 10;
constexpr Int kOfficeBudget = 1500;
// User rules may ask for details such as an author or a number, so they get twice the text.
constexpr Int kOfficeBudgetWithRules = 3000;
// Limits the cleaned stem before a date is added: 50 characters and "2024-01-15+" make 61.
constexpr Int kLongestName = 50;

// What downloading and copying add to a stem.
constexpr Regex kCopySuffix{R"(_qwm\(\d+\)$|_qwm$|\(\d+\)$)"};

// Both lists are searched for as parts of the lowered rules, so the English words must be in lower
// case, and "dated" counts as "date".
constexpr std::array kChineseDateWords{"日期", "时间"};
constexpr std::array kEnglishDateWords{"date", "time", "modified", "created"};

// The way from one file to its new name. Lives within one call.
class Proposal {
 public:
  Proposal(Text file_path, const RenameOptions& options)
      : path_(std::move(file_path)), options_(options) {}

  Text make(const Client& client) const {
    log_start();
    const Text stem = stem_without_copy_suffix();
    const FilenameStructure structure = extract_filename_structure(stem);
    log::info("从文件名中提取的结构化信息: {}", structure.to_dict());

    const std::optional<Text> content = read();
    if (!content) {
      Text name = with_extension(name_by_type(extension_, language_));
      log::info("生成基于类型的文件名: {}", name);
      return name;
    }

    const NamingRequest request{.stem = stem,
                                .structure = structure,
                                .extension = extension_,
                                .content = *content,
                                .rules = options_.custom_prompt,
                                .language = language_};
    // The date comes after the cleaning. Put in front earlier, it would use up part of the 50
    // characters and push the end of the stem out.
    const Text new_stem = dated(cleaned(ask_for_name(request, client)));
    Text name = with_extension(new_stem);
    // The second test catches what the first misses: "报告(1).docx" answered with "报告" gives
    // "报告.docx", a different name but nothing new. It also catches the stem that ask_for_name
    // returns for an evasive answer.
    if (name == old_name_ || new_stem == stem) {
      log::info("检测到新文件名与原文件名相同，强制生成不同的文件名");
      name = with_extension(name_by_first_word(request));
      log::info("强制生成的新文件名: {}", name);
    }
    log::info("为文件 {} 生成新文件名: {}", old_name_, name);
    return name;
  }

 private:
  bool has_rules() const { return !options_.custom_prompt.empty(); }

  Text with_extension(const Text& stem) const {
    return storable_name(stem, options_.keep_extension ? extension_ : Text());
  }

  void log_start() const {
    const LoadOptions& load = options_.load;
    log::info("📝 [重命名-开始] 文件={}", old_name_);
    log::info("📝 [重命名-参数] is_local={}, image_recognition={}, online_model={}", load.is_local,
              load.image_recognition_method, load.online_model);
    log::info("📝 [重命名-参数] moonshot_key={}", log::presence(has_text(load.moonshot_key)));
  }

  Text stem_without_copy_suffix() const {
    const Text whole = path::stem(old_name_);
    // Takes off one suffix at the end: "报告_qwm(2)" becomes "报告", but "报告(1)(2)" becomes "报告(1)".
    Text stem = kCopySuffix.remove(whole);
    if (stem != whole) {
      log::info("清理了文件名中的奇怪后缀: {} -> {}{}", old_name_, stem, extension_);
    }
    return stem;
  }

  // Nothing when there is too little to name the file by.
  std::optional<Text> read() const {
    const std::optional<Text> loaded = load_document(path_, options_.load);
    if (!loaded) {
      log::info("警告：无法加载文件 {} 的内容，基于文件类型生成文件名", old_name_);
      return std::nullopt;
    }
    Text content = within_office_budget(*loaded);
    if (content.strip().size() < kShortestContent) {
      log::info("警告：文件 {} 的内容过少，基于文件类型生成文件名", old_name_);
      return std::nullopt;
    }
    return content;
  }

  // Shortens only office files bound for an online model. A text of 4000 characters is cut to
  // 1500, or to 3000 with user rules; other content passes whole.
  Text within_office_budget(const Text& content) const {
    const Int budget = has_rules() ? kOfficeBudgetWithRules : kOfficeBudget;
    const bool limited = !options_.load.is_local && file_type(extension_).is_office();
    if (!limited || content.size() <= budget) return content;
    log::info("📊 重命名内容截取：{} -> {} 字符 (自定义提示词: {})", content.size(), budget,
              log::presence(has_rules()));
    return content.first(budget);
  }

  // Never empty: a file that could be read has a stem to fall back on.
  Text cleaned(const Text& answer) const {
    // Taken from the old name, not from the shortened stem, so a name that falls back on it keeps
    // its copy suffix.
    const Text old_stem = path::split_extension(old_name_).root;
    const Text unlabelled = without_name_labels(answer);
    // Labels must go first, since a leading number is spared only at the very start. "Name:
    // 2024.01.15_Report.pdf" becomes "2024.01.15_Report"; without that step it would be cut to
    // "Name: 2024".
    Text name = before_full_stop(unlabelled);
    if (name != unlabelled) log::info("移除了点号及其后面的所有内容: {} -> {}", answer, name);
    name = name.strip();
    if (name.empty()) {
      name = old_stem;
      log::info("清理后文件名为空，使用原始文件名: {}", name);
    }
    name = first_characters(with_safe_characters(name), kLongestName);
    return name.is_blank() ? old_stem : name;
  }

  bool rules_ask_for_date() const {
    const Text rules = options_.custom_prompt.lower();
    return options_.language.or_english() == Language::Chinese
               ? rules.contains_any(kChineseDateWords)
               : rules.contains_any(kEnglishDateWords);
  }

  // With the day of the last change in front, where the model has left out a date that was wanted.
  Text dated(const Text& stem) const {
    if (!truthy(options_.file_metadata) || !rules_ask_for_date()) return stem;
    const py::object modified = get(options_.file_metadata, "modified");
    if (!truthy(modified)) return stem;
    // "2024-01-15 10:30:00" gives "2024-01-15". A stem that holds this or "20240115" is left
    // alone; "报告" becomes "2024-01-15+报告".
    const Text day = with_safe_characters(Text(modified).before(" "));
    if (stem.contains(day) || stem.contains(day.replace("-", ""))) return stem;
    Text with_day = day + "+" + stem;
    log::info("🔧 AI未添加日期，手动添加日期前缀: {}", with_day);
    return with_day;
  }

  Text path_;
  // A reference, so the caller's options must outlive this object.
  const RenameOptions& options_;
  // Initialised from path_, as extension_ is from this member and language_ from options_; the
  // order of declaration must stay.
  Text old_name_ = path::base_name(path_);
  Text extension_ = path::extension(old_name_);
  Language language_ = options_.language.or_chinese();
};

}  // namespace

Text propose_name(const Text& file_path, const Client& client, const RenameOptions& options) {
  return noting_failure([&] { return Proposal(file_path, options).make(client); },
                        [](const Error& error) { log::error("生成文件名时出错: {}", error); });
}

Text rename_file_by_content(const Text& file_path, const Client& client,
                            const RenameOptions& options) {
  return attempt([&] { return propose_name(file_path, client, options); },
                 [&](const Error&) {
                   // The extension is put on here whatever keep_extension says.
                   return storable_name(name_by_time(options.language.or_chinese()),
                                        path::suffix(path::base_name(file_path)));
                 });
}

}  // namespace ai
