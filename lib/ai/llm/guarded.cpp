/*
 * Runs classification and matching with trace logs, and under a time limit unless the model is the
 * host's in-process one. The safe_ functions wrap their work in guarded and note an error before
 * it passes on to the caller. classify_with_hard_timeout stands apart: it takes a ready callable
 * and its own limit, and closes the client's connections when time runs out.
 */
#include "llm/guarded.h"

#include "core/log.h"
#include "core/time_limit.h"
#include "llm/classifier.h"
#include "llm/matcher.h"
#include "support/clock.h"

namespace ai {
namespace {

// An in-process model is called directly on the caller's thread, with no limit.
py::object guarded(const Client& client, const char* name, std::function<py::object()> call) {
  return client.is_local() ? call() : call_with_time_limit(name, kGuardSeconds, std::move(call));
}

}  // namespace

Reading safe_read_classification(const Subject& subject, const Client& client) {
  const Stopwatch stopwatch;
  const auto classify = [&] {
    log::info("🏷️ [AI分类-开始] 文件名={}, 内容长度={}字符, 语言={}", subject.filename,
              subject.content.size(), subject.language.name);
    log::info("🏷️ [AI分类-参数] custom_prompt={}, reference_items={}",
              log::presence(has_text(subject.custom_prompt)),
              log::presence(subject.reference_items.given()));
    log::llm_trace("开始分类...");
    // The guard's thread hands back one Python object: the record, and whether the reply named
    // its category.
    const py::tuple answer = guarded(client, "classify_document", [subject, client] {
      const Reading reading = read_classification(subject, client);
      return py::make_tuple(reading.classification.record(), reading.names_category);
    });
    const Classification result(answer[0]);
    log::info("🏷️ [AI分类-成功] 文件名={}, 分类={}/{}, 置信度={:.2f}, 耗时={:.2f}秒",
              subject.filename, result.category(), result.subcategory(), result.confidence(),
              stopwatch.seconds());
    log::llm_trace(fmt("✅ 分类完成: {}/{}", result.category(), result.subcategory()));
    return Reading{result, truthy(answer[1])};
  };
  // The stopwatch started before the work, so the failure log's time includes the wait for the
  // guard.
  return noting_failure(classify, [&](const Error& error) {
    log::error("🏷️ [AI分类-失败] 文件名={}, 耗时={:.2f}秒, 异常={}: {}", subject.filename,
               stopwatch.seconds(), type_name(error), error);
    log::llm_trace(fmt("❌ 分类异常: {}", error));
  });
}

Classification safe_classify_document(const Subject& subject, const Client& client) {
  return safe_read_classification(subject, client).classification;
}

// Guarded as classification is, but both outcomes go to the trace log alone.
Text safe_match_existing_categories(const Subject& subject, const py::list& categories,
                                    const Client& client) {
  const auto match = [&] {
    log::llm_trace("开始匹配...");
    Text answer = guarded(client, "match_existing_categories", [subject, categories, client] {
      return match_existing_categories(subject, categories, client);
    });
    log::llm_trace("✅ 匹配完成: " + answer);
    return answer;
  };
  return noting_failure(match,
                        [](const Error& error) { log::llm_trace(fmt("❌ 匹配异常: {}", error)); });
}

// None for `seconds` waits without limit. The limit is converted before the call starts, so a
// value that is no number throws with no work begun.
py::object classify_with_hard_timeout(std::function<py::object()> classify,
                                      const py::object& seconds,
                                      const std::optional<Client>& client) {
  const auto limit = seconds.is_none() ? std::nullopt : std::optional(to_float(seconds));
  const BackgroundCall call(std::move(classify));
  if (!call.wait(limit)) {
    log::error("⏰ [AI分类-硬超时] {}秒内未完成，强制终止", seconds);
    // Cuts the connections that the late call may still be waiting on. The client is spent
    // afterwards, so the caller needs a new one for the next document.
    if (client) client->force_close();
    raise(PyExc_TimeoutError, fmt("AI分类超时 ({}秒)", seconds));
  }
  // Checked before result(), since a call that was cut short has none to give.
  if (call.was_cut_short()) raise(PyExc_RuntimeError, "AI分类未返回结果");
  return call.result();
}

}  // namespace ai
