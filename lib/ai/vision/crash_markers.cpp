/*
 * Keeps the record of a crash in files, because memory does not outlive the process.
 * compression.cpp sets the sentinel before it calls Pillow and clears it afterwards;
 * check_pil_crash_history looks for what was left and sets kCrashDetected, which
 * compress_image_for_api reads.
 */
#include "vision/crash_markers.h"

#include "core/globals.h"
#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

Text marker_folder() { return globals::kCrashMarkerFolder.get(); }
Text sentinel_path() { return path::join(marker_folder(), ".pil_compress_active"); }
Text crash_marker_path() { return path::join(marker_folder(), ".pil_crash_detected"); }

void write_crash_marker() {
  path::write_text(crash_marker_path(),
                   "PIL crash detected at startup. Sentinel file was present.");
}

void write_sentinel() {
  path::make_folders(marker_folder());
  path::write_text(sentinel_path(),
                   fmt("{},{}", import_module("os").attr("getpid")(), Thread::current_name()));
}

}  // namespace

// Goes up two levels from the file: /a/b/module.so gives /a/logs.
Text default_crash_marker_folder() {
  return path::join(path::parent(path::parent(path::absolute(module_file()))), "logs");
}

void check_pil_crash_history() {
  if (path::exists(crash_marker_path())) {
    globals::kCrashDetected.set(py::bool_(true));
    log::warning("⚠️ [compress] 检测到之前 PIL 图片压缩崩溃记录，将使用子进程安全模式");
  } else if (path::exists(sentinel_path())) {
    globals::kCrashDetected.set(py::bool_(true));
    log::warning("⚠️ [compress] 发现未清理的 PIL 哨兵文件（上次可能崩溃），切换为子进程安全模式");
    // The marker is written before the sentinel is removed, so that a process ending between the
    // two steps still leaves one of them.
    best_effort(write_crash_marker);
    clear_pil_sentinel();
  }
}

void set_pil_sentinel() { best_effort(write_sentinel); }

void clear_pil_sentinel() {
  best_effort([] { path::remove(sentinel_path()); });
}

}  // namespace ai
