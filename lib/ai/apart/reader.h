// One reading process, as the host sees it. Internal to apart/.
#pragma once

#include "support/text.h"

namespace ai::apart {

// What the reader's messages say; see serve.cpp for the other side.
inline constexpr const char* kReady = "ready";
inline constexpr const char* kLogLine = "log";
inline constexpr const char* kLogRecord = "record";
inline constexpr const char* kDone = "done";
inline constexpr const char* kFailed = "failed";

// The methods of the host's `logger` that a reader's lines may name.
inline constexpr std::array kLoggerMethods{"debug", "info", "warning", "warn", "error"};

// A reader waits this long for its next reading, and then ends; the host reuses one only while it
// is well within that wait.
inline constexpr double kIdleSeconds = 60;
inline constexpr double kReuseSeconds = 45;

// When a reading must end: its deadline on `time.perf_counter`, and whether its call is abandoned
// then rather than merely out of time.
struct Deadline {
  double at;
  bool abandons;
};

// Why a reading did not give a result, thrown within apart/ alone. `cause` is the text of its
// error.
struct Breakdown : std::exception {
  enum Kind { OutOfTime, Died, NoStart };
  Breakdown(Kind of_kind, Text of_cause) : kind(of_kind), cause(std::move(of_cause)) {}
  Kind kind;
  Text cause;
};

// What a reading gave: its result, or the error that it threw; and whether its reader ends now.
struct Reply {
  py::object value;
  std::optional<py::object> error;
  bool retiring;
};

// One reading process. A plain view of a Python tuple, so that idle readers live in the module's
// namespace and the collector sees them.
class Reader {
 public:
  // Starts a process and waits until it is ready, at most until `deadline` and the time that a
  // start may take. Throws Breakdown; NoStart means that none can start here.
  static Reader start(const Deadline& deadline);

  explicit Reader(py::object state) : state_(std::move(state)) {}
  const py::object& state() const { return state_; }

  // Whether it has waited for work so long that it may be ending on its own.
  bool is_stale() const;

  // Sends the request and relays what the reader logs, until its reply. Throws Breakdown, with
  // `late` as its text, when the deadline passes, and when the process dies; the process is ended
  // then, and on every other error that passes through here, Ctrl-C included.
  Reply read(const py::tuple& request, const Deadline& deadline, const Text& late) const;

  // Ends the process and everything it started, and waits for it.
  void end() const;

  // Marks it as idle from now on.
  Reader idle() const;

 private:
  py::object process() const;
  py::object channel() const;

  // (process, channel, lifeline, idle since)
  py::object state_;
};

// The reading `name` of those declared, in this process.
py::object run_declared(const Text& name, const py::tuple& arguments);

// What of the host's state a reading sees as the host does: the module's feature flags, the
// temporary folder, the working folder, Tesseract's path and the level of the root logger.
py::dict host_state();
// In a reader, before each reading.
void take_host_state(const py::dict& state);

}  // namespace ai::apart
