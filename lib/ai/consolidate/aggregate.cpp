#include "consolidate/aggregate.h"

#include "consolidate/keywords.h"
#include "consolidate/mapping.h"
#include "consolidate/predefined.h"
#include "consolidate/prompts.h"
#include "core/host.h"
#include "core/log.h"
#include "support/batches.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

// So many categories beyond the target are not worth asking the model.
constexpr Int kToleratedExcess = 2;
constexpr std::size_t kBatchSize = 50;
constexpr const char* kGroupsKey = "aggregation_plan";

Text fallback_group(const Text& name, Language language) {
  const Text lowered = name.lower();
  for (const keywords::Group& group : keywords::kFallbackGroups) {
    for (const Text& keyword : group.words(language)) {
      if (lowered.contains(keyword.lower())) return group.category.in(language);
    }
  }
  return keywords::kOtherFiles.in(language);
}

// From the first opening brace to the last closing one. A regular expression would search again
// from each later brace of a reply that closes none, holding the GIL.
std::optional<Text> outermost_braces(const Text& reply) {
  const auto opening = reply.find("{");
  const Int closing = to_int(reply.attr("rfind")("}"));
  if (!opening || closing < *opening) return std::nullopt;
  return reply.slice(*opening, closing + 1);
}

std::optional<py::dict> read_groups(const Text& reply, std::size_t batch) {
  const auto braces = outermost_braces(reply);
  if (!braces) {
    log::warning("第 {} 批未能从LLM响应中提取JSON格式", batch);
    return std::nullopt;
  }
  const auto answer = catching(
      import_from("json", "JSONDecodeError"), [&] { return parse_json(*braces); },
      [&](const Error& error) { log::warning("第 {} 批解析LLM响应JSON失败: {}", batch, error); });
  if (!answer) return std::nullopt;
  if (!answer->contains(kGroupsKey)) {
    log::warning("第 {} 批LLM响应格式不正确，缺少aggregation_plan字段", batch);
    return std::nullopt;
  }
  return py::dict((*answer)[kGroupsKey]);  // Also takes a list of pairs, as `dict` does.
}

std::optional<py::dict> ask_for_groups(const Client& client, const Text& prompt,
                                       std::size_t batch) {
  const auto reply =
      attempt([&] { return client.ask(prompt); },
              [&](const Error& error) {
                log::warning("第 {} 批LLM调用异常，跳过此批次聚合: {}", batch, error);
              });
  if (!reply) return std::nullopt;
  return attempt(
      [&] { return read_groups(*reply, batch); },
      [&](const Error& error) { log::error("处理第 {} 批类别时出错: {}", batch, error); });
}

// The model's names will become folders, so the host cleans them; those that are then equal share
// one group. The members of a name that then names no folder of its own stay where they are.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): `proposed` goes into `all`; one caller.
void add_groups(const py::dict& all, const py::dict& proposed) {
  for (const auto [name, listing] : proposed) {
    const Text folder = host::sanitize_filename(name);
    if (!path::is_own_folder_name(folder)) continue;
    all.attr("setdefault")(folder, py::list()).attr("extend")(group_members(listing));
  }
}

std::optional<Plan> aggregate_by_model(const Plan& plan, const Client& client, Language language) {
  const py::dict groups;
  const auto batches = in_batches(texts(plan.categories_by_name()), kBatchSize);
  for (std::size_t number = 1; number <= batches.size(); ++number) {
    log::info("处理第 {}/{} 批类别", number, batches.size());
    const Text prompt = prompts::kAggregationHead.in(language) +
                        Text(", ").join(batches[number - 1]) +
                        prompts::kAggregationTail.in(language);
    if (const auto proposed = ask_for_groups(client, prompt, number)) add_groups(groups, *proposed);
  }
  if (groups.empty()) {
    log::warning("未能获取有效的聚合方案，使用简单聚合方式");
    return std::nullopt;
  }
  return apply_aggregation_plan(plan, groups);
}

}  // namespace

Plan intelligent_aggregate_categories(const Plan& plan, const std::optional<Client>& client,
                                      Int max_categories, const LanguageChoice& language) {
  if (!plan.has_categories()) return plan;
  Plan folded = apply_predefined_category_mapping(plan, language);
  const Int count = folded.category_count();
  log::info("预定义规则聚合后类别数量: {}", count);
  if (const Int threshold = max_categories + kToleratedExcess; count <= threshold) {
    log::info("当前类别数量({})未达到聚合阈值({})，无需进一步聚合", count, threshold);
    return folded;
  }
  if (client) {
    log::info("开始智能聚合，当前类别数量: {}，目标: {}", count, max_categories);
    const auto aggregated =
        attempt([&] { return aggregate_by_model(folded, *client, language.or_chinese()); },
                [](const Error& error) { log::error("智能聚合过程中出错: {}", error); });
    if (aggregated) return *aggregated;
  } else {
    log::warning("未提供LLM模型，使用简单聚合方式");
  }
  return simple_aggregate_categories(folded, max_categories, language);
}

Plan simple_aggregate_categories(const Plan& plan, Int max_categories,
                                 const LanguageChoice& language) {
  if (!plan.has_categories_key() || plan.category_count() <= max_categories) return plan;
  const py::dict mapping;
  for (const Text& name : texts(plan.categories_by_name())) {
    mapping[name] = fallback_group(name, language.or_chinese());
  }
  return apply_aggregation_mapping(plan, mapping);
}

}  // namespace ai
