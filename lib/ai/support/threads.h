// Threads and locks are Python's, so that names, daemon status and Ctrl-C behave as the host
// expects. Copies of these types refer to the same underlying object.
//
// The GIL changes hands inside any call into Python, but never between two plain C++ statements.
#pragma once

#include "support/text.h"

namespace ai {

// A daemon thread, running from its construction.
class Thread {
 public:
  // `body` must own what it captures, because it may outlive its creator. It is released when it
  // has run, which breaks a cycle such as run -> thread -> body -> run.
  explicit Thread(std::function<void()> body, const std::optional<Text>& name = std::nullopt);

  bool is_alive() const;
  // Waits for the thread's end, without a limit when there is none. Returns whether it has ended.
  bool join(std::optional<double> seconds = std::nullopt) const;

  // Of the calling thread.
  static Text current_name();
  static py::object current_ident();

 private:
  py::object thread_;
};

// A new `threading.Lock`: plain, not re-entrant.
py::object make_lock();
// A new `threading.RLock`: the thread that holds it may take it again.
py::object make_reentrant_lock();

// Holds a lock, ours or the host's, as a `with` block does.
class LockGuard {
 public:
  explicit LockGuard(py::object lock);
  ~LockGuard();
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  py::object lock_;
};

// A `threading.Event`: a flag that other threads can wait for.
class Event {
 public:
  Event();

  void set() const { event_.attr("set")(); }
  // Waits at most `seconds`. Returns whether the flag is set.
  bool wait(double seconds) const { return truthy(event_.attr("wait")(seconds)); }

 private:
  py::object event_;
};

// A `ThreadPoolExecutor`. Its threads start as tasks need them.
class ThreadPool {
 public:
  // A submitted task's `Future`.
  using Task = py::object;

  // Runs `body` with a pool of `size` threads. On every way out it waits for the submitted tasks,
  // unless that wait is itself interrupted: so tasks, too, own what they capture.
  // After Ctrl-C, tasks that have not begun are dropped. Throws ValueError for a size below 1.
  static void run(Int size, const std::function<void(const ThreadPool&)>& body);

  Task submit(std::function<py::object()> task) const;

  // Calls `on_finished` with the position of each task in `tasks`, in the order they finish.
  static void as_finished(const std::vector<Task>& tasks,
                          const std::function<void(std::size_t)>& on_finished);
  // What a finished task returned; throws what it threw.
  static py::object result(const Task& task) { return task.attr("result")(); }

 private:
  explicit ThreadPool(py::object executor) : executor_(std::move(executor)) {}

  py::object executor_;
};

}  // namespace ai
