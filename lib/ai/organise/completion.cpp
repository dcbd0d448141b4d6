/*
 * Ends a standard run by logging its totals and reducing the plan's categories in up to three
 * steps, each starting from the result of the one before. The first and last go through one
 * helper, which keeps the plan it was given when the proposal fails or is no smaller. The merge by
 * name between them changes the plan in place.
 */
#include "organise/completion.h"

#include "consolidate/aggregate.h"
#include "consolidate/merge.h"
#include "consolidate/name_merge.h"
#include "core/log.h"
#include "core/progress.h"

namespace ai {
namespace {

constexpr double kSimilarityThreshold = 0.8;

// What the log says of a step that tries to reduce the categories.
struct ReductionLines {
  // The number is that of the placeholders. `adopted` takes the new count first, then the old one.
  FormatPattern<2> adopted;
  FormatPattern<0> not_needed;
  FormatPattern<1> failed;
  FormatPattern<0> kept_after_failure;
};

constexpr ReductionLines kMergeLines{"合并后的类别数量: {}（原数量: {}）", "没有找到需要合并的类别",
                                     "合并类别时出错: {}", "继续使用原始分类结果"};
constexpr ReductionLines kAggregationLines{"聚合后的类别数量: {}（原数量: {}）",
                                           "类别数量未超过限制，无需聚合", "智能聚合类别时出错: {}",
                                           "继续使用合并后的分类结果"};

Plan adopt_if_smaller(const Plan& plan, const ReductionLines& lines,
                      const std::function<Plan()>& propose) {
  return attempt(
      [&] {
        Plan proposal = propose();
        // Only a strictly smaller proposal counts: 12 categories reduced to 8 are adopted, while 8
        // turned into 8 others are dropped and logged as nothing to do.
        if (proposal.category_count() >= plan.category_count()) {
          log::info(lines.not_needed);
          return plan;
        }
        log::info(lines.adopted, proposal.category_count(), plan.category_count());
        return proposal;
      },
      [&](const Error& error) {
        log::error(lines.failed, error);
        log::info(lines.kept_after_failure);
        return plan;
      });
}

Plan merge(const Plan& plan, const Client& client) {
  log::info("开始合并相似类别...");
  // With no category or just one there is nothing to merge, so the client is not used.
  if (plan.category_count() <= 1) return plan;
  log::info("检测到 {} 个类别，尝试合并相似类别", plan.category_count());
  return adopt_if_smaller(plan, kMergeLines, [&] {
    return merge_similar_categories(plan, kSimilarityThreshold, client);
  });
}

void announce_aggregation(const ProgressCallback& progress_callback, Int total_files) {
  log::info("开始智能聚合类别...");
  progress_callback.report(
      total_files, [] { log::info("⏳ 所有文件已处理完成，正在优化分类结构..."); },
      [](const Error& error) { log::warning("通知聚合阶段失败: {}", error); });
}

}  // namespace

void log_summary(const Workload& workload, double seconds) {
  const Int total_files = workload.ledger.total_files;
  const ErrorCounts errors = workload.breaker.errors();
  // Derived, not counted: 50 processed files with 5 errors give 45 successes.
  const Int succeeded = processed_count() - errors.total();
  log::info("\n=== 处理完成统计 ===");
  log::info("总耗时: {:.2f} 秒", seconds);
  log::info("总文件数: {}", total_files);
  log::info("成功处理: {}", succeeded);
  log::info("处理失败: {}", errors.total());
  // Measured against all files, not the processed ones: those 45 out of 100 listed files make 45%,
  // so files never reached lower the rate.
  log::info("成功率: {:.1%}", ratio(succeeded, total_files));
  if (errors.total() > 0) {
    log::info("错误详情:");
    log::info("  网络错误: {}", errors.of(ErrorKind::Network));
    log::info("  文件错误: {}", errors.of(ErrorKind::File));
    log::info("  AI错误: {}", errors.of(ErrorKind::Model));
    log::info("  其他错误: {}", errors.of(ErrorKind::Other));
  }
  if (workload.breaker.is_open()) log::warning("注意: 断路器处于打开状态，部分文件可能未被处理");
  log::info("===================\n");
}

Plan consolidate(const Plan& plan, const Client& client, const OrganiseOptions& options,
                 Int total_files) {
  Plan merged = merge(plan, client);
  // Runs even when aggregation is off, and before it, so that aggregation sees the names already
  // folded.
  post_merge_categories(merged);
  if (!options.standard.aggregate) {
    log::info("智能聚合功能已禁用");
    return merged;
  }
  announce_aggregation(options.progress_callback, total_files);
  // The fallback is the merged plan, not the one passed in: a failed aggregation does not undo the
  // merging.
  return adopt_if_smaller(merged, kAggregationLines, [&] {
    return intelligent_aggregate_categories(merged, client, options.standard.max_categories,
                                            options.each_file.language);
  });
}

}  // namespace ai
