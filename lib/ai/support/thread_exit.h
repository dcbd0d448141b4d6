// Lets the host exit while daemon threads are still inside this module.
//
// CPython 3.12 ends a daemon thread that wakes during shutdown with pthread_exit. glibc then
// unwinds its stack, and destructors on it, ours or those of another extension such as pydantic's,
// would release Python objects without the GIL. Such a thread is parked until the process is gone.
#pragma once

#include <memory>

namespace ai {

// While one exists, its thread is parked before any frame is unwound. Does nothing without glibc.
class ParkAtThreadExit {
 public:
  ParkAtThreadExit();
  ~ParkAtThreadExit();
  ParkAtThreadExit(const ParkAtThreadExit&) = delete;
  ParkAtThreadExit& operator=(const ParkAtThreadExit&) = delete;

 private:
  struct Handler;
  std::unique_ptr<Handler> handler_;
};

}  // namespace ai
