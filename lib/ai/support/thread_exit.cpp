// Lets the host exit while daemon threads are still inside this module.
//
// CPython 3.12 ends a daemon thread that wakes during shutdown with pthread_exit. glibc then
// unwinds its stack, and our destructors would release Python objects without the GIL. The linker
// routes the unwinder's visit to each of our frames through this wrapper (see CMakeLists.txt),
// which parks such a thread until the process is gone.
#ifdef LIB_AI_PARK_EXITING_THREADS

#include <unistd.h>
#include <unwind.h>

// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming): the linker's names.
extern "C" {

_Unwind_Reason_Code __real___gxx_personality_v0(int, _Unwind_Action, _Unwind_Exception_Class,
                                                _Unwind_Exception*, _Unwind_Context*);

_Unwind_Reason_Code __wrap___gxx_personality_v0(int version, _Unwind_Action actions,
                                                _Unwind_Exception_Class exception_class,
                                                _Unwind_Exception* exception,
                                                _Unwind_Context* context) {
  while ((actions & _UA_FORCE_UNWIND) != 0) pause();
  return __real___gxx_personality_v0(version, actions, exception_class, exception, context);
}
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

#endif
