// The reading process's side: its limits, and its loop of readings.
#include "apart/serve.h"

#include <thread>

#include "apart/reader.h"
#include "apart/reading.h"
#include "core/globals.h"
#include "support/error.h"
#include "support/function.h"
#include "support/globals.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#endif

namespace ai::apart {
namespace {

// A reader that has grown this large ends after its reading, so that it holds no more.
constexpr double kRetiringBytes = 512.0 * 1024 * 1024;

constexpr std::array kMirroredFlags{globals::kHasPandas,      globals::kHasDocx2txt,
                                    globals::kHasXlrd,        globals::kHasOpenCv,
                                    globals::kHasPytesseract, globals::kCrashMarkerFolder,
                                    globals::kCrashDetected};

// Ends this process as soon as the host's is gone, whatever the interpreter is doing: the thread
// never touches Python.
void watch_lifeline(std::intptr_t lifeline) {
  std::thread([lifeline] {
#ifdef _WIN32
    WaitForSingleObject(reinterpret_cast<HANDLE>(lifeline), INFINITE);
#else
    pollfd watched{.fd = static_cast<int>(lifeline), .events = POLLIN, .revents = 0};
    while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
    }
#endif
    std::_Exit(0);
  }).detach();
}

// Allocations beyond the cap fail, as MemoryError in Python.
void cap_memory() {
  const std::optional<Int> cap = memory_cap();
  if (!cap) return;
#ifdef _WIN32
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limits.ProcessMemoryLimit = static_cast<SIZE_T>(*cap);
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  AssignProcessToJobObject(job, GetCurrentProcess());
#else
  const rlimit limit{.rlim_cur = static_cast<rlim_t>(*cap), .rlim_max = static_cast<rlim_t>(*cap)};
  setrlimit(RLIMIT_DATA, &limit);
#endif
}

// Where the system must end a process for memory, it ends a reader before the host, whose score
// the reader was born with.
void yield_to_host_under_pressure() {
#ifdef __linux__
  constexpr int kYielded = 500;
  constexpr int kHighest = 1000;
  const char* const path = "/proc/self/oom_score_adj";
  int inherited = 0;
  if (!(std::ifstream(path) >> inherited)) return;
  std::ofstream(path) << std::min(inherited + kYielded, kHighest);
#endif
}

py::object channel_of(const py::object& given) {
  const py::object connection = import_module("multiprocessing.connection");
  if (py::isinstance<py::int_>(given)) return connection.attr("Connection")(given);
  return connection.attr("PipeConnection")(given.attr("detach")());
}

// The module's logger in a reader: each line goes to the host's, as it is written.
py::object forwarding_logger(const py::object& channel) {
  py::dict methods;
  for (const char* method : kLoggerMethods) {
    methods[method] =
        make_closure({method, {param::any("line")}}, channel,
                     [method](const py::object& to_host, const Arguments& args) {
                       to_host.attr("send")(py::make_tuple(kLogLine, method, args["line"]));
                       return py::object(py::none());
                     });
  }
  return import_from("types", "SimpleNamespace")(**methods);
}

// The libraries' records go to the host's loggers of the same names.
void forward_records(const py::object& channel) {
  const py::object logging = import_module("logging");
  const py::object emit = make_closure(
      {"emit", {param::any("self"), param::any("record")}}, channel,
      [](const py::object& to_host, const Arguments& args) {
        const py::object record = args["record"];
        best_effort([&] {
          to_host.attr("send")(py::make_tuple(kLogRecord, record.attr("name"),
                                              record.attr("levelno"), record.attr("getMessage")()));
        });
        return py::object(py::none());
      });
  const py::object handler_class = make_class("_RecordsToHost", "Hands each record to the host.",
                                              {emit}, logging.attr("Handler"));
  const py::object root = logging.attr("getLogger")();
  root.attr("handlers") = py::list();
  root.attr("addHandler")(handler_class());
}

// Its resident memory now, where the system tells it. (The peak that getrusage gives counts what
// the host held when it started this process.)
bool has_grown_too_large() {
  if (!memory_cap()) return false;  // Without a cap, the size tells little.
  const auto pages = best_effort([] {
    const Text statm = with(import_from("builtins", "open")("/proc/self/statm"),
                            [](const py::object& file) { return Text(file.attr("read")()); });
    return to_float(statm.attr("split")()[py::int_(1)]);
  });
  const double page_size = to_float(import_from("mmap", "PAGESIZE"));
  return pages.value_or(0) * page_size > kRetiringBytes;
}

// An error as it crosses: pickled where it can be, and its text as it is.
py::tuple failure_of(const Error& error, bool retiring) {
  const auto pickled =
      best_effort([&]() -> py::object { return import_module("pickle").attr("dumps")(error); });
  return py::make_tuple(kFailed, pickled.value_or(py::none()), error.text(), retiring);
}

// Runs one reading and sends its reply. Returns whether this reader ends now, which the reply's
// last element tells the host too.
bool serve_one(const py::object& channel, const py::tuple& request) {
  const auto [name, arguments, state] = unpack<3>(request);
  const py::tuple reply = attempt(
      [&] {
        take_host_state(state);
        const py::object value = run_declared(Text(name), arguments);
        return py::make_tuple(kDone, value, has_grown_too_large());
      },
      [](const Error& error) {
        return failure_of(error, error.is(PyExc_MemoryError) || has_grown_too_large());
      });
  const bool retiring = truthy(reply[py::int_(-1)]);
  // A result that cannot cross fails the reading.
  attempt([&] { channel.attr("send")(reply); },
          [&](const Error& error) { channel.attr("send")(failure_of(error, retiring)); });
  return retiring;
}

}  // namespace

py::dict host_state() {
  py::dict state;
  for (const globals::Global& flag : kMirroredFlags) state[flag.name()] = flag.get();
  state["tempdir"] = import_from("tempfile", "gettempdir")();
  state["cwd"] = import_module("os").attr("getcwd")();
  state["log_level"] = import_from("logging", "getLogger")().attr("getEffectiveLevel")();
  if (globals::kHasPytesseract.is_set()) {
    state["tesseract_cmd"] = globals::kPytesseract.get().attr("pytesseract").attr("tesseract_cmd");
  }
  return state;
}

void take_host_state(const py::dict& state) {
  for (const globals::Global& flag : kMirroredFlags) flag.set(state[flag.name()]);
  import_module("tempfile").attr("tempdir") = state["tempdir"];
  const py::object os = import_module("os");
  if (!os.attr("getcwd")().equal(state["cwd"])) os.attr("chdir")(state["cwd"]);
  // Setting a level clears the caches of every logger.
  const py::object root = import_from("logging", "getLogger")();
  const py::object level = state["log_level"];
  if (!py::object(root.attr("level")).equal(level)) root.attr("setLevel")(level);
  if (state.contains("tesseract_cmd") && globals::kHasPytesseract.is_set()) {
    globals::kPytesseract.get().attr("pytesseract").attr("tesseract_cmd") = state["tesseract_cmd"];
  }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): in the order of the reader's command.
int serve(const py::object& channel_given, const py::object& lifeline) {
  const py::object signal = import_module("signal");
  signal.attr("signal")(signal.attr("SIGINT"), signal.attr("SIG_IGN"));
  watch_lifeline(static_cast<std::intptr_t>(to_int(lifeline)));
  cap_memory();
  yield_to_host_under_pressure();
  const py::object channel = channel_of(channel_given);
  globals::kLogger.set(forwarding_logger(channel));
  forward_records(channel);
  channel.attr("send")(py::make_tuple(kReady));
  while (truthy(channel.attr("poll")(kIdleSeconds))) {
    const auto request = best_effort([&]() -> py::object { return channel.attr("recv")(); });
    if (!request) break;
    if (serve_one(channel, *request)) break;
  }
  return 0;
}

}  // namespace ai::apart
