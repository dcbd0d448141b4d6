// Readings: the work on a file's bytes, done in reading processes of the module's own, so that
// what a file demands (a loop, gigabytes) never reaches the host's process. Each reading process
// is a Python interpreter that imports this module and runs one reading at a time, under a memory
// cap and a time limit; what it logs reaches the host's logger.
//
// A reading is an ordinary function whose arguments and result cross a pipe as Python objects. It
// is declared once, at namespace scope, and called like the function:
//
//   const Reading kDocxText{"python-docx", docx_text};
//   ... kDocxText(path, max_chars) ...
//
// Where no reading process can start (a frozen host that has not called
// `multiprocessing.freeze_support()`, an interpreter that cannot be run), readings run in the
// calling process, as functions do.
#pragma once

#include <tuple>

#include "support/text.h"

namespace ai::apart {

// How long one call that has no limit of its own may read: its readings, all together.
inline constexpr double kCeilingSeconds = 240;

// The data that one reading process may hold: its interpreter and libraries (about 200 MB) and
// the file it reads. The largest real documents that were tried grew a reader by about 525 MB.
inline constexpr Int kMemoryCapBytes = Int{1024} * 1024 * 1024;

// The cap that this build keeps: none under AddressSanitizer, whose shadow memory alone would
// exceed it.
constexpr std::optional<Int> memory_cap() {
#if defined(__SANITIZE_ADDRESS__)
  return std::nullopt;
#else
  return kMemoryCapBytes;
#endif
}

// The environment variable that makes the module start as a reading process.
inline constexpr const char* kReaderMark = "LIB_AI_READING_PROCESS";

// How a value crosses to a reading process and back: as a Python object.
template <class T>
struct Crossing {
  static py::object to(const T& value) { return to_python(T(value)); }
  static T from(py::handle value) { return py::cast<T>(value); }
};

template <std::derived_from<py::object> T>
struct Crossing<T> {
  static py::object to(const T& value) { return value; }
  static T from(py::handle value) { return py::reinterpret_borrow<T>(value); }
};

template <>
struct Crossing<Text> {
  static py::object to(const Text& value) { return value; }
  static Text from(py::handle value) { return {value}; }
};

template <class T>
struct Crossing<std::optional<T>> {
  static py::object to(const std::optional<T>& value) {
    return value ? Crossing<T>::to(*value) : py::none();
  }
  static std::optional<T> from(py::handle value) {
    if (value.is_none()) return std::nullopt;
    return Crossing<T>::from(value);
  }
};

// What a reading process runs for a reading: the arguments as they crossed, the result to cross.
using Body = std::function<py::object(const py::tuple& arguments)>;

// Makes `body` known under `name`, in every process that loads the module. Names are unique.
void declare(const char* name, Body body);

// Runs the reading `name` in a reading process and returns its result, or throws the error that
// it threw there. A reading that the time of its call outlasts, or whose process dies, has its
// process ended, logs a warning that names the cause, and throws as a failed reading does
// (RuntimeError, or MemoryError for one that ran out of its memory); one whose call was
// abandoned (see CallTime) throws an error that only `except BaseException` catches. Ctrl-C and
// every other interruption end the reading process and pass. `here` runs the reading in this
// process, where no reading process can start.
py::object run(const char* name, const py::tuple& arguments,
               const std::function<py::object()>& here);

// Whether `error` is that of a reading whose call was abandoned.
bool is_abandonment(py::handle error);

// The time that the readings of one call on this thread share, from construction until
// destruction. Nested, the earlier end holds. Without one, each reading has kCeilingSeconds.
class CallTime {
 public:
  // For a call that has no limit of its own: kCeilingSeconds.
  CallTime();
  // For a call whose caller gives up after `seconds`: once they are over, the call is abandoned,
  // and its readings end at once, also those begun before.
  explicit CallTime(double seconds);
  ~CallTime();
  CallTime(const CallTime&) = delete;
  CallTime& operator=(const CallTime&) = delete;

  struct Scope;

 private:
  CallTime(double seconds, bool abandons);

  std::unique_ptr<Scope> scope_;
};

// A function of the module, run as a reading.
template <class Result, class... Args>
class Reading {
 public:
  using Function = Result (*)(Args...);

  Reading(const char* name, Function function) : name_(name), function_(function) {
    declare(name, [function](const py::tuple& arguments) {
      return call(function, arguments, std::index_sequence_for<Args...>());
    });
  }

  Result operator()(const std::decay_t<Args>&... args) const {
    const auto here = [&] { return Crossing<Result>::to(function_(args...)); };
    return Crossing<Result>::from(
        run(name_, py::make_tuple(Crossing<std::decay_t<Args>>::to(args)...), here));
  }

 private:
  template <std::size_t... kIndex>
  static py::object call(Function function, const py::tuple& arguments,
                         std::index_sequence<kIndex...> /*indices*/) {
    return Crossing<Result>::to(function(Crossing<std::decay_t<Args>>::from(arguments[kIndex])...));
  }

  const char* name_;
  Function function_;
};

}  // namespace ai::apart
