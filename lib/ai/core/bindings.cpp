/*
 * Registers the module's basic types, classes and helper functions with Exports. Values come with
 * a function that makes them, and functions with their signature, docstring and body. Classes that
 * the module itself looks up later take their names from the globals constants, so the name bound
 * here is the one that Global::get reads.
 */
#include "core/bindings.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/models.h"
#include "core/office_probe.h"
#include "core/time_limit.h"
#include "core/watchdog.h"

namespace ai {
namespace {

// Subscribing with a tuple equals listing the values: Literal[("openai", "ollama")] is
// Literal["openai", "ollama"]. Python does not enforce such types at run time.
template <class... Values>
py::object literal_type(const Values&... values) {
  return import_from("typing", "Literal")[py::make_tuple(values...)];
}

// Offers the methods of a lock without excluding anyone: acquire reports success at once, whatever
// the timeout, and any number of threads may hold it together. __enter__ returns the object itself
// for `with ... as`, and __exit__ returns nothing, so an exception raised in the block carries on.
py::object make_no_op_lock_class() {
  const Parameter self = param::any("self");
  const auto nothing = [](const Arguments&) {};
  return make_class(
      "_NoOpLock", "空操作锁 - 保持接口兼容但不阻塞",
      {
          make_function({"acquire", {self, param::optional("timeout")}},
                        [](const Arguments&) { return true; }),
          make_function({"release", {self}}, nothing),
          make_function({"__enter__", {self}}, [](const Arguments& args) { return args["self"]; }),
          make_function({"__exit__", {self, param::args()}}, nothing),
      });
}

// The inner function runs after this one has returned, so it must capture `seconds` by value.
py::object make_timeout_decorator(Int seconds) {
  return make_function({"decorator", {param::any("func")}}, [seconds](const Arguments& args) {
    return limit_time_of(args["func"], seconds);
  });
}

}  // namespace

void declare_core(Exports& exports) {
  exports.value("ImageRecognitionMethod",
                [] { return literal_type("tesseract", "llava", "both", "kimi", "deepseek"); });
  exports.value("LLMType", [] { return literal_type("openai", "ollama"); });
  // Derives from Exception, so a general `except Exception` catches it too.
  exports.value(globals::kFileLoadTimeoutException.name(), [] {
    return make_class("FileLoadTimeoutException", "文件加载超时异常", {}, PyExc_Exception);
  });
  exports.value(globals::kFileClassification.name(), make_file_classification_model);
  exports.value(globals::kFolderClassification.name(), make_folder_classification_model);
  exports.value(globals::kWatchdogTimer.name(), make_watchdog_class);
  exports.value(globals::kNoOpLock.name(), make_no_op_lock_class);

  // Despite its name, it writes at info level, tagged with the calling thread.
  exports.function({"_debug_log_llm", {param::text("msg")}, "LLM 调试日志"},
                   [](const Arguments& args) { log::llm_trace(args.text("msg")); });
  exports.function({"_check_win32com", {}, "延迟检测 win32com 是否可用"},
                   [](const Arguments&) { return has_office_automation(); });
  // Must be called even for the default of 30 seconds, as `@timeout_decorator()`: the call returns
  // the decorator, which then wraps the function through limit_time_of.
  exports.function({"timeout_decorator",
                    {param::integer("timeout_seconds", 30)},
                    "超时装饰器，强制函数在指定时间内完成（优化版）"},
                   [](const Arguments& args) {
                     return make_timeout_decorator(args.integer("timeout_seconds"));
                   });
}

}  // namespace ai
