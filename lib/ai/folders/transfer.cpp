#include "folders/transfer.h"

#include "core/host.h"
#include "core/log.h"
#include "core/progress.h"
#include "support/error.h"
#include "support/move.h"
#include "support/names.h"
#include "support/paths.h"
#include "support/unicode.h"

namespace ai {
namespace {

constexpr const char* kUnknown = "未知";

// As the host spells it, without characters that would make it look like another name, and as
// renaming would name a file (storable_name). One that leads elsewhere stays as it is, to be
// refused as it was given.
Text folder_name_for(const Text& name) {
  const Text visible = with_hidden_characters_replaced(host::sanitize_filename(name), U'_');
  return path::leads_elsewhere(visible) ? visible : storable_name(visible);
}

[[noreturn]] void refuse_way_out(const Text& name) {
  raise(PyExc_ValueError, fmt("路径超出输出文件夹: {}", name));
}

// One subcategory's folder. It is created when it is first needed, so that entries which are
// refused for their names leave nothing behind.
class Destination {
 public:
  Destination(Text output_folder, const Category& category, const Subcategory& subcategory)
      : output_folder_(std::move(output_folder)),
        category_(folder_name_for(category.name())),
        subcategory_(folder_name_for(subcategory.name())),
        folder_(path::join(output_folder_, category_, subcategory_)) {}

  // Throws for names that lead out of the output folder.
  Text path_for(const Text& name) const {
    require_plain({category_, subcategory_, name});
    return path::join(folder_, name);
  }

  // Tries once, and logs a failure once. Every later call has the same outcome.
  const std::optional<Error>& create() {
    if (std::exchange(tried_, true)) return failure_;
    attempt(
        [&] {
          require_plain({category_, subcategory_});
          if (!path::leads_into(output_folder_, folder_)) refuse_way_out(folder_);
          path::make_folders(folder_);
        },
        [&](const Error& error) {
          failure_ = error;
          log::error("创建目录失败 {}: {}", folder_, error);
        });
    return failure_;
  }

 private:
  static void require_plain(std::initializer_list<Text> names) {
    for (const Text& name : names) {
      if (path::leads_elsewhere(name)) refuse_way_out(name);
    }
  }

  Text output_folder_;
  Text category_;
  Text subcategory_;
  Text folder_;
  bool tried_ = false;
  std::optional<Error> failure_;
};

class Transfer {
 public:
  explicit Transfer(TransferOptions options) : options_(std::move(options)) {}

  void carry_out(const Category& category, const Subcategory& subcategory) {
    Destination destination(options_.output_folder, category, subcategory);
    const std::vector<py::object> entries = elements(subcategory.entries());
    if (entries.empty()) destination.create();
    for (const py::object& entry : entries) {
      finally([&] { handle(entry, destination); }, [&] { count_one(); });
    }
  }

  py::dict finish() const {
    py::list succeeded;
    for (const Placed& placed : placed_) succeeded.append(placed.record);
    log::info("文件夹操作完成: 成功 {} 个，失败 {} 个", succeeded.size(), failed_.size());
    return py::dict("success"_a = succeeded, "failed"_a = failed_);
  }

 private:
  struct Placed {
    Text location;
    py::dict record;
  };

  const char* verb() const { return options_.is_copy ? "复制" : "移动"; }

  void handle(const py::object& entry, Destination& destination) {
    py::object source = Text(kUnknown);
    Text target = kUnknown;
    const auto fail = [&](const Text& reason) {
      failed_.append(py::dict("source"_a = source, "target"_a = target, "error"_a = reason));
    };
    const auto transfer = [&] {
      source = entry["original_path"];
      target = destination.path_for(entry["folder_name"]);
      if (const auto& failure = destination.create()) return fail(failure->text());
      const Text folder = import_module("os").attr("fspath")(source);
      if (!path::exists(folder)) {
        log::warning("源文件夹不存在: {}", source);
        return fail("源文件夹不存在");
      }
      place(folder, target);
      log::info("{}文件夹成功: {} -> {}", verb(), source, target);
      succeed(source, target);
    };
    attempt(transfer, [&](const Error& error) {
      log::error("{}文件夹失败 {}: {}", verb(), source, error);
      fail(error.text());
    });
  }

  // Changes `target` when its name is taken, also on the way to a failure. A move that copied
  // the folder but could not remove all of its source fails, saying so.
  void place(const Text& folder, Text& target) {
    if (!options_.is_copy && path::same_place(folder, target)) return;
    target = path::free_path(target);
    if (options_.is_copy) return path::copy_folder(folder, target);
    const Text origin = path::location(folder);
    const std::optional<path::Remains> remains = path::move_folder(folder, target);
    if (path::leads_into(options_.output_folder, path::parent(origin))) redirect(origin, target);
    if (remains) {
      raise(PyExc_OSError, fmt("文件夹已复制到 {}，但源文件夹未能完全删除，留下 {}: {}", target,
                               remains->path, remains->reason));
    }
  }

  // A folder that lay in the output folder takes along whatever was put there before.
  void redirect(const Text& origin, const Text& target) {
    const Text inside = path::join(origin, "");
    for (Placed& placed : placed_) {
      if (placed.location != origin && !placed.location.starts_with(inside)) continue;
      const Text now_at = target + placed.location.from(origin.size());
      placed.record["target"] = now_at;
      placed.location = path::location(now_at);
    }
  }

  void succeed(const py::object& source, const Text& target) {
    placed_.push_back(
        {path::location(target), py::dict("source"_a = source, "target"_a = target,
                                          "operation"_a = options_.is_copy ? "copy" : "move")});
  }

  void count_one() {
    ++handled_;
    options_.progress_callback.report(handled_);
  }

  TransferOptions options_;
  std::vector<Placed> placed_;
  py::list failed_;
  Int handled_ = 0;
};

}  // namespace

py::dict move_or_copy_folders(const Plan& plan, const TransferOptions& options) {
  plan.entry_count();  // Reads the whole plan: a malformed one fails here, with the disk untouched.
  Transfer transfer(options);
  for (const Category& category : plan.categories()) {
    for (const Subcategory& subcategory : category.subcategories()) {
      transfer.carry_out(category, subcategory);
    }
  }
  return transfer.finish();
}

}  // namespace ai
