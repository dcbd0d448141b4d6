/*
 * Runs a named reading in a reader process and hands back its value or error. Declarations fill a
 * table of bodies; `run` sends a name, arguments and host state to an idle or new reader, which
 * looks the name up in its own copy of the table through `run_declared`. The deadline comes from a
 * per-thread chain of CallTime scopes.
 */
#include "apart/reading.h"

#include <map>

#include "apart/reader.h"
#include "core/globals.h"
#include "core/log.h"
#include "support/clock.h"
#include "support/error.h"

namespace ai::apart {

struct CallTime::Scope {
  Deadline deadline;
  Scope* outer;
};

namespace {

// A local static, since readings declared at namespace scope in other files may register before a
// global of this file is built.
std::map<std::string, Body, std::less<>>& bodies() {
  static std::map<std::string, Body, std::less<>> declared;
  return declared;
}

thread_local CallTime::Scope* innermost = nullptr;

Deadline current_deadline() {
  if (innermost != nullptr) return innermost->deadline;
  return {.at = steady() + kCeilingSeconds, .abandons = false};
}

// Readers that wait for work, the most recently used last.
py::list idle_readers() { return globals::kIdleReaders.get(); }

// Ends the readers that have waited too long, which may be ending by themselves.
void sweep() {
  const py::list idle = idle_readers();
  // Readers are appended as they fall idle, so the longest waiting comes first and the loop can
  // stop at the first fresh one.
  while (length(idle) > 0 && Reader(idle[0]).is_stale()) {
    const Reader stale(idle.attr("pop")(0));
    stale.end();
  }
}

// An idle reader, else a new one. Nothing where no reader can start here.
std::optional<Reader> take(const Deadline& deadline) {
  const py::list idle = idle_readers();
  while (length(idle) > 0) {
    Reader reader(idle.attr("pop")());
    if (!reader.is_stale()) return reader;
    reader.end();
  }
  try {
    return Reader::start(deadline);
  } catch (const Breakdown& breakdown) {
    // Only NoStart turns reading apart off, so that later calls skip the start; a timeout or a
    // death fails just this reading.
    if (breakdown.kind != Breakdown::NoStart) throw;
    globals::kReadingApart.set(py::bool_(false));
    log::warning("⚠️ 无法启动读取进程 ({})，此后在本进程中读取文件", breakdown.cause);
    return std::nullopt;
  }
}

void give_back(const Reader& reader, bool retiring) {
  if (retiring) {
    reader.end();
  } else {
    idle_readers().append(reader.idle().state());
  }
  sweep();
}

[[noreturn]] void raise_object(const py::object& error) {
  // The call steals a reference, so it is given a new one.
  PyErr_SetRaisedException(py::object(error).release().ptr());
  throw py::error_already_set();
}

[[noreturn]] void fail(const char* name, const Deadline& deadline, const Breakdown& breakdown) {
  if (breakdown.kind == Breakdown::OutOfTime && deadline.abandons) {
    log::warning("⚠️ 读取 ({}) 已随其调用放弃，读取进程已结束", name);
    raise(globals::kReadingAbandoned.get(), breakdown.cause);
  }
  log::warning("⚠️ 读取 ({}) 失败，读取进程已结束: {}", name, breakdown.cause);
  raise(PyExc_RuntimeError, breakdown.cause);
}

}  // namespace

void declare(const char* name, Body body) {
  const bool added = bodies().emplace(name, std::move(body)).second;
  if (!added) throw std::logic_error(std::string("two readings named ") + name);
}

py::object run_declared(const Text& name, const py::tuple& arguments) {
  const auto found = bodies().find(name.cast<std::string>());
  if (found == bodies().end()) raise(PyExc_LookupError, fmt("没有名为 {} 的读取", name));
  return found->second(arguments);
}

py::object run(const char* name, const py::tuple& arguments,
               const std::function<py::object()>& here) {
  if (!globals::kReadingApart.is_set()) return here();
  const Deadline deadline = current_deadline();
  const Text late = fmt("读取超时，已用尽 {:.0f} 秒", kCeilingSeconds);
  try {
    // Checked before `take`, so that spent time costs no idle reader.
    if (steady() >= deadline.at) throw Breakdown{Breakdown::OutOfTime, "读取时间已用尽"};
    const std::optional<Reader> reader = take(deadline);
    if (!reader) return here();
    const py::tuple request = py::make_tuple(name, arguments, host_state());
    const Reply reply = reader->read(request, deadline, late);
    // A reading that threw leaves its reader usable, so the reader goes back before the error is
    // raised; after a Breakdown, `read` has already ended it.
    give_back(*reader, reply.retiring);
    if (reply.error) raise_object(*reply.error);
    return reply.value;
  } catch (const Breakdown& breakdown) {
    fail(name, deadline, breakdown);
  }
}

CallTime::CallTime() : CallTime(kCeilingSeconds, false) {}

CallTime::CallTime(double seconds) : CallTime(seconds, true) {}

CallTime::CallTime(double seconds, bool abandons)
    : scope_(std::make_unique<Scope>(Scope{
          .deadline = {.at = steady() + seconds, .abandons = abandons}, .outer = innermost})) {
  // An outer scope that ends first, or at the same time, passes on `abandons` too: inside a
  // CallTime(30), a CallTime() made at second 10 ends at 30, not 250, and abandons.
  if (innermost != nullptr && innermost->deadline.at <= scope_->deadline.at) {
    scope_->deadline = innermost->deadline;
  }
  innermost = scope_.get();
}

// Scopes must end in reverse order, on the thread that made them, as `innermost` is thread-local.
CallTime::~CallTime() { innermost = scope_->outer; }

bool is_abandonment(const py::handle error) {
  return PyErr_GivenExceptionMatches(error.ptr(), globals::kReadingAbandoned.get().ptr()) != 0;
}

}  // namespace ai::apart
