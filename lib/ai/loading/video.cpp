/*
 * Turns a video into text by having the host's analyzer describe its key frames. When that throws,
 * a hint is built from the file's name and size, and when that throws too, a fixed notice with the
 * name takes its place. A missing ffmpeg is not treated as a failure: its own notice is returned
 * at once, without the hint.
 */
#include "core/host.h"
#include "core/log.h"
#include "loading/metadata.h"
#include "loading/readers.h"
#include "loading/substitutes.h"
#include "loading/video_keywords.h"
#include "support/error.h"

namespace ai {
namespace {

constexpr Int kKeyFrames = 5;
constexpr Int kBudgetFactor = 2;
constexpr double kShortClipMegabytes = 10;

Text describe(const py::object& analysis) {
  Text text = analysis["summary"];
  const py::object frames = get(analysis, "frame_analyses");
  if (!truthy(frames)) return text;
  text += "\n\n【关键帧详细分析】";
  Int number = 0;
  for (const py::object& frame : elements(frames)) {
    text += fmt("\n关键帧{}: {}", ++number, frame["content"]);
  }
  return text;
}

Text analyse(const Source& source) {
  const py::object analyzer = host::kVideoAnalyzer.load();
  if (!truthy(host::kFfmpegManager.load().attr("is_installed")())) {
    log::warning("ffmpeg未安装，视频分类功能不可用。请在设置中下载安装ffmpeg");
    return fmt(substitutes::kVideoWithoutTool, source.name());
  }
  log::info("使用ffmpeg提取视频关键帧...");
  // The limit is twice the caller's: with max_chars at 2000, the first 4000 are kept.
  Text text = describe(analyzer.attr("analyze_video")(source.path, "num_frames"_a = kKeyFrames))
                  .first(kBudgetFactor * source.options.max_chars);
  log::info("视频文件分析完成 - 文件路径: {}, 识别方式: FFmpeg+多模态AI, 识别内容: {}", source.path,
            text.preview(kPreviewLength));
  return text;
}

Text hint_from_name_and_size(const Source& source, const Error& failure) {
  constexpr Regex kDate{R"(\d{1,2}月\d{1,2}日)"};
  const double megabytes = megabytes_of(source.path);
  Text category = megabytes < kShortClipMegabytes ? "个人记录/短视频（基于文件较小）"
                                                  : "个人记录/生活片段（基于无明显特征）";
  Text features;
  if (kDate.search(source.stem)) features += "- 包含日期信息（可能是按日期记录的个人视频）\n";
  // The table's words are in lower case, so "VLOG" is found only in a lowered name.
  const Text name = source.stem.lower();
  for (const VideoKeyword& keyword : kVideoKeywords) {
    if (!name.contains(keyword.word)) continue;
    category = keyword.category;
    features += fmt("- 检测到关键词\"{}\"，建议分类为：{}\n", keyword.word, category);
    // The table's order decides, not the name's: "vlog 旅游" becomes 旅行记录, because that row stands
    // above vlog. The keyword's category replaces the one guessed from the size.
    break;
  }
  if (!features.empty()) features = fmt("文件名特征：\n{}\n", features);
  return fmt(substitutes::kVideoHint, source.name(), megabytes, failure, features, category);
}

Text substitute_after(const Error& failure, const Source& source) {
  log::error("视频内容提取失败: {}", failure);
  // The hint quotes the first failure; a second one, raised while building it, is only logged.
  return attempt([&] { return hint_from_name_and_size(source, failure); },
                 [&](const Error& error) {
                   log::error("视频降级分析也失败: {}", error);
                   return fmt(substitutes::kVideo, source.name());
                 });
}

}  // namespace

Text read_video(const Source& source) {
  log::info("开始处理视频文件: {}", source.path);
  return attempt([&] { return analyse(source); },
                 [&](const Error& error) { return substitute_after(error, source); });
}

}  // namespace ai
