#include "apart/reader.h"

#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "support/clock.h"
#include "support/error.h"
#include "support/globals.h"

namespace ai::apart {
namespace {

constexpr double kStartSeconds = 60;   // The most that a start may take.
constexpr double kPollSeconds = 0.25;  // How often a waiting host looks at the clock.
constexpr double kReapSeconds = 5;

bool on_windows() { return Text(import_module("sys").attr("platform")) == "win32"; }

// The host's environment, with the mark that makes the module start as a reader, and with one
// thread for OpenBLAS, whose pool of threads would take much of the memory cap at rest.
py::dict reader_environment() {
  py::dict environment(import_module("os").attr("environ"));
  environment[kReaderMark] = "1";
  environment["OPENBLAS_NUM_THREADS"] = "1";
  return environment;
}

// What `multiprocessing` hands a child before its work: the host's module path and folder, but
// not its main module, which a reader has no use for.
py::bytes preparation(const py::object& channel) {
  const py::object os = import_module("os");
  py::list path;
  for (const py::object& entry : elements(import_module("sys").attr("path"))) {
    path.append(Text(entry).empty() ? py::object(os.attr("getcwd")()) : entry);
  }
  const py::object pickle = import_module("pickle");
  const py::dict data("sys_path"_a = path, "dir"_a = os.attr("getcwd")());
  // The child calls `_bootstrap(lifeline)` of what it unpickles second.
  const py::object work = import_from("types", "SimpleNamespace")(
      "_bootstrap"_a = import_from("functools", "partial")(global("_read_apart"), channel));
  return py::bytes(pickle.attr("dumps")(data)) + py::bytes(pickle.attr("dumps")(work));
}

py::object command_line(const py::dict& handles) {
  return import_from("multiprocessing.spawn", "get_command_line")(**handles);
}

struct Launch {
  py::object process;
  py::list lifeline;  // What the host holds open while the reader lives: files and handles.
};

// The reader's lifeline is the write end of the pipe that brought its preparation: when the host
// is gone, the reader sees the pipe's end and ends too. In a session of its own, it never gets the
// terminal's Ctrl-C.
Launch launch_on_posix(const py::object& theirs) {
  const py::object os = import_module("os");
  const auto [read_end, write_end] = unpack<2>(os.attr("pipe")());
  const py::object subprocess = import_module("subprocess");
  const py::object process = on_any_error(
      [&]() -> py::object {
        return subprocess.attr("Popen")(
            command_line(py::dict("pipe_handle"_a = read_end)),
            "stdin"_a = subprocess.attr("DEVNULL"),
            "pass_fds"_a = py::make_tuple(read_end, theirs.attr("fileno")()),
            "start_new_session"_a = true, "env"_a = reader_environment());
      },
      [&] { best_effort([&] { os.attr("close")(write_end); }); });
  os.attr("close")(read_end);
  py::list lifeline;
  lifeline.append(os.attr("fdopen")(write_end, "wb"));
  lifeline[0].attr("write")(preparation(theirs.attr("fileno")()));
  lifeline[0].attr("flush")();
  return {process, lifeline};
}

// As `multiprocessing` starts a child on Windows, without a console window: the child takes its
// copy of the pipe's read end from the host, and watches the host's process itself.
Launch launch_on_windows(const py::object& theirs) {
  const py::object winapi = import_module("_winapi");
  const py::object os = import_module("os");
  const auto [read_handle, write_handle] = unpack<2>(winapi.attr("CreatePipe")(py::none(), 0));
  py::list lifeline;
  lifeline.append(read_handle);
  const py::object subprocess = import_module("subprocess");
  const py::object process = subprocess.attr("Popen")(
      command_line(py::dict("parent_pid"_a = os.attr("getpid")(), "pipe_handle"_a = read_handle)),
      "stdin"_a = subprocess.attr("DEVNULL"),
      "creationflags"_a = subprocess.attr("CREATE_NO_WINDOW"), "env"_a = reader_environment());
  const py::object access = winapi.attr("FILE_GENERIC_READ") | winapi.attr("FILE_GENERIC_WRITE");
  const py::object channel = import_from("multiprocessing.reduction", "DupHandle")(
      theirs.attr("fileno")(), access, process.attr("pid"));
  const py::object descriptor = import_module("msvcrt").attr("open_osfhandle")(write_handle, 0);
  const py::object writer = import_from("builtins", "open")(descriptor, "wb");
  lifeline.append(writer);
  writer.attr("write")(preparation(channel));
  writer.attr("flush")();
  return {process, lifeline};
}

void close_lifeline(const py::object& lifeline) {
  for (const py::object& held : elements(lifeline)) {
    best_effort([&] {
      if (py::isinstance<py::int_>(held)) {
        import_module("_winapi").attr("CloseHandle")(held);
      } else {
        held.attr("close")();
      }
    });
  }
}

[[noreturn]] void break_down(Breakdown::Kind kind, const Text& what) {
  throw Breakdown{kind, what};
}

// The next message of the reader, once there is one. Throws Breakdown when `deadline` passes or the
// reader is gone.
py::tuple next_message(const py::object& channel, const py::object& process, double deadline,
                       const Text& late) {
  while (true) {
    const double left = deadline - steady();
    if (left <= 0) break_down(Breakdown::OutOfTime, late);
    if (truthy(channel.attr("poll")(std::min(left, kPollSeconds)))) break;
    if (!process.attr("poll")().is_none()) break;
  }
  auto message = catching(
      PyExc_Exception, [&]() -> py::object { return channel.attr("recv")(); },
      [&](const Error&) -> py::object {
        const py::object code = best_effort([&]() -> py::object {
                                  return process.attr("wait")("timeout"_a = kReapSeconds);
                                }).value_or(py::none());
        break_down(Breakdown::Died, fmt("读取进程意外退出 (exit={})", code));
      });
  return message;
}

void relay(const py::tuple& message) {
  const Text kind = message[0];
  if (kind == kLogLine) {
    const Text method = message[1];
    if (std::ranges::none_of(kLoggerMethods, [&](const char* known) { return method == known; })) {
      return;
    }
    globals::kLogger.get().attr(method)(message[2]);
  } else if (kind == kLogRecord) {
    import_from("logging", "getLogger")(message[1]).attr("log")(message[2], "%s", message[3]);
  }
}

// The error that a reading threw, as it crossed; where it cannot be remade here, one with its text.
py::object error_of(const py::tuple& failure) {
  const auto remade = best_effort(
      [&]() -> py::object { return import_module("pickle").attr("loads")(failure[1]); });
  if (remade && PyExceptionInstance_Check(remade->ptr()) != 0) return *remade;
  return py::reinterpret_borrow<py::object>(PyExc_RuntimeError)(failure[2]);
}

}  // namespace

Reader Reader::start(const Deadline& deadline) {
  const auto [ours, theirs] =
      unpack<2>(import_from("multiprocessing.connection", "Pipe")("duplex"_a = true));
  const auto launch = catching(
      PyExc_Exception,
      [&] { return on_windows() ? launch_on_windows(theirs) : launch_on_posix(theirs); },
      [&](const Error& error) -> Launch {
        best_effort([&] { ours.attr("close")(); });
        best_effort([&] { theirs.attr("close")(); });
        break_down(Breakdown::NoStart, error.text());
      });
  theirs.attr("close")();
  const Reader reader(py::make_tuple(launch.process, ours, launch.lifeline, steady()));
  const double start_limit = steady() + kStartSeconds;
  const auto ready = [&] {
    const double end = std::min(deadline.at, start_limit);
    const py::tuple message = next_message(ours, launch.process, end, "读取进程启动超时");
    if (Text(message[0]) != kReady) break_down(Breakdown::NoStart, "读取进程未能就绪");
  };
  try {
    on_any_error(ready, [&] { reader.end(); });
  } catch (const Breakdown& breakdown) {
    // Only the reading's own deadline may cut a start short without ruling out every start.
    if (breakdown.kind == Breakdown::OutOfTime && steady() >= deadline.at) throw;
    // A signal from outside ends a reader that starts as it ends one that reads.
    const py::object code = launch.process.attr("returncode");
    if (breakdown.kind == Breakdown::Died && !code.is_none() && to_int(code) < 0) throw;
    break_down(Breakdown::NoStart, breakdown.cause);
  }
  return reader;
}

py::object Reader::process() const { return state_[py::int_(0)]; }
py::object Reader::channel() const { return state_[py::int_(1)]; }

bool Reader::is_stale() const {
  return steady() - to_float(state_[py::int_(3)]) > kReuseSeconds ||
         !process().attr("poll")().is_none();
}

Reader Reader::idle() const {
  return Reader(py::make_tuple(process(), channel(), state_[py::int_(2)], steady()));
}

Reply Reader::read(const py::tuple& request, const Deadline& deadline, const Text& late) const {
  const auto exchange = [&] {
    channel().attr("send")(request);
    while (true) {
      const py::tuple message = next_message(channel(), process(), deadline.at, late);
      const Text kind = message[0];
      if (kind == kDone) return Reply{message[1], std::nullopt, truthy(message[2])};
      if (kind == kFailed) return Reply{py::none(), error_of(message), truthy(message[3])};
      relay(message);
    }
  };
  return on_any_error(exchange, [&] { end(); });
}

void Reader::end() const {
  const py::object process = this->process();
  best_effort([&] { channel().attr("close")(); });
  best_effort([&] {
    if (!process.attr("poll")().is_none()) return;
    const py::object os = import_module("os");
    if (on_windows()) {
      process.attr("kill")();
    } else {
      // The reader leads a process group of its own, with whatever it has started.
      os.attr("killpg")(process.attr("pid"), import_from("signal", "SIGKILL"));
    }
  });
  best_effort([&] { process.attr("wait")("timeout"_a = kReapSeconds); });
  close_lifeline(state_[py::int_(2)]);
}

}  // namespace ai::apart
