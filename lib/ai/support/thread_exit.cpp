#include "support/thread_exit.h"

#ifdef LIB_AI_PARK_EXITING_THREADS

#include <pthread.h>
#include <unistd.h>
#include <unwind.h>

namespace {

[[noreturn]] void park(void* /*unused*/) {
  for (;;) pause();
}

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming): the system's names.
extern "C" {

void _pthread_cleanup_push(_pthread_cleanup_buffer*, void (*)(void*), void*) noexcept;
void _pthread_cleanup_pop(_pthread_cleanup_buffer*, int) noexcept;

_Unwind_Reason_Code __real___gxx_personality_v0(int, _Unwind_Action, _Unwind_Exception_Class,
                                                _Unwind_Exception*, _Unwind_Context*);

// The second line of defence, because a longjmp, as image libraries make for a damaged file, drops
// the handler below. The linker routes the unwinder's visit to each of our frames through here.
_Unwind_Reason_Code __wrap___gxx_personality_v0(int version, _Unwind_Action actions,
                                                _Unwind_Exception_Class exception_class,
                                                _Unwind_Exception* exception,
                                                _Unwind_Context* context) {
  if ((actions & _UA_FORCE_UNWIND) != 0) park(nullptr);
  return __real___gxx_personality_v0(version, actions, exception_class, exception, context);
}
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

// glibc runs a clean-up handler when the unwinder has passed the address of its record. A record on
// the heap counts as passed from the start.
struct ai::ParkAtThreadExit::Handler {
  Handler() { _pthread_cleanup_push(&record, park, nullptr); }
  ~Handler() { _pthread_cleanup_pop(&record, /*execute=*/0); }

  _pthread_cleanup_buffer record{};
};

#else

struct ai::ParkAtThreadExit::Handler {};

#endif

namespace ai {

ParkAtThreadExit::ParkAtThreadExit() : handler_(std::make_unique<Handler>()) {}

ParkAtThreadExit::~ParkAtThreadExit() = default;

}  // namespace ai
