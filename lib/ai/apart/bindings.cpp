/*
 * Exports by name the state that reading apart depends on and the function that a reader process
 * runs; the environment mark makes the switch start off in a reader, so a reading called inside
 * one runs in place instead of starting another process.
 */
#include "apart/bindings.h"

#include "apart/reader.h"
#include "apart/reading.h"
#include "apart/serve.h"
#include "core/globals.h"

namespace ai {
namespace {

// Ends the idle readers when the interpreter exits. Those still reading end when the host's
// process does.
py::list idle_readers_ended_at_exit() {
  // The exit handler holds this same list, so later pops and appends must change it in place.
  py::list idle;
  import_module("atexit").attr("register")(make_callable("_end_idle_readers", [idle] {
    while (length(idle) > 0) apart::Reader(idle.attr("pop")()).end();
  }));
  return idle;
}

}  // namespace

bool is_reading_process() {
  return truthy(get(import_module("os").attr("environ"), apart::kReaderMark));
}

void declare_apart(Exports& exports) {
  exports.value(globals::kReadingApart.name(), [] { return py::bool_(!is_reading_process()); });
  exports.value(globals::kIdleReaders.name(), idle_readers_ended_at_exit);
  exports.value(globals::kReadingAbandoned.name(), [] {
    return make_class("_ReadingAbandoned", "读取随其调用被放弃", {}, PyExc_BaseException);
  });
  exports.function(
      {"_read_apart", {param::any("channel"), param::any("lifeline")}},
      [](const Arguments& args) { return apart::serve(args["channel"], args["lifeline"]); });
}

}  // namespace ai
