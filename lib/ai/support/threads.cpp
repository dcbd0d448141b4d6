/*
 * Runs threads, locks and pools by calling Python's `threading` and `concurrent.futures`. C++
 * functions pass through `make_callable` before Python gets them. Within `ThreadPool::run`, the
 * body submits tasks, follows them with `as_finished` and fetches each value or error with
 * `result`.
 */
#include "support/threads.h"

#include "support/error.h"
#include "support/function.h"

namespace ai {
namespace {

py::object threading(const char* name) { return import_module("threading").attr(name); }

}  // namespace

Thread::Thread(std::function<void()> body, const std::optional<Text>& name)
    : thread_(threading("Thread")("target"_a = make_callable("target", std::move(body)),
                                  "name"_a = name, "daemon"_a = true)) {
  thread_.attr("start")();
}

bool Thread::is_alive() const { return truthy(thread_.attr("is_alive")()); }

bool Thread::join(std::optional<double> seconds) const {
  // Python raises OverflowError for a timeout above TIMEOUT_MAX, so a larger one, even infinity,
  // is cut to it. An absent limit stays None, which waits for good.
  if (seconds) seconds = std::min(*seconds, to_float(threading("TIMEOUT_MAX")));
  thread_.attr("join")(seconds);
  // Python's `join` returns None whether the thread ended or the time ran out, so this has to be
  // asked separately.
  return !is_alive();
}

Text Thread::current_name() { return threading("current_thread")().attr("name"); }

py::object Thread::current_ident() { return threading("current_thread")().attr("ident"); }

py::object make_lock() { return threading("Lock")(); }

py::object make_reentrant_lock() { return threading("RLock")(); }

// If `__enter__` throws, the object was never constructed and its destructor does not run, so a
// lock that was not taken is not released.
LockGuard::LockGuard(py::object lock) : lock_(std::move(lock)) { lock_.attr("__enter__")(); }

LockGuard::~LockGuard() {
  // An exception must not leave a destructor, so a failure is reported as unraisable instead of
  // thrown. The three Nones tell the lock that no exception is passing, even while a C++ one
  // unwinds.
  PyObject* result = PyObject_CallMethod(lock_.ptr(), "__exit__", "OOO", Py_None, Py_None, Py_None);
  if (result == nullptr) PyErr_WriteUnraisable(lock_.ptr());
  Py_XDECREF(result);
}

Event::Event() : event_(threading("Event")()) {}

void ThreadPool::run(Int size, const std::function<void(const ThreadPool&)>& body) {
  with(import_from("concurrent.futures", "ThreadPoolExecutor")("max_workers"_a = size),
       [&](const py::object& executor) {
         // Caught inside the `with` block, so that waiting tasks are cancelled before the
         // executor's own exit waits for the running ones. Other errors cancel nothing: tasks
         // already submitted still run.
         catching(
             PyExc_KeyboardInterrupt, [&] { body(ThreadPool(executor)); },
             [&](const Error& interrupt) {
               executor.attr("shutdown")("wait"_a = false, "cancel_futures"_a = true);
               interrupt.raise();
             });
       });
}

ThreadPool::Task ThreadPool::submit(std::function<py::object()> task) const {
  return executor_.attr("submit")(make_callable("task", std::move(task)));
}

void ThreadPool::as_finished(const std::vector<Task>& tasks,
                             const std::function<void(std::size_t)>& on_finished) {
  // Maps each future to its index, since `as_completed` yields futures in finishing order and not
  // their places. A task listed twice would be reported once, with its later position.
  const py::dict positions;
  for (std::size_t i = 0; i < tasks.size(); ++i) positions[tasks[i]] = i;
  for (const py::handle task : import_from("concurrent.futures", "as_completed")(positions)) {
    on_finished(positions[task].cast<std::size_t>());
  }
}

}  // namespace ai
