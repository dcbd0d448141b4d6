// A limit on the whole of each HTTP request. httpx limits each read and each write alone, so a
// server that sends a byte now and then can hold a request for ever.
#pragma once

#include "support/python.h"

namespace ai {

// Gives each request of `client`, an `httpx.Client`, at most `seconds`, on every transport of
// httpx's own kind that it holds, those for the proxies of the environment included. Each read,
// write and handshake of a request then waits no longer than the request has left, and past that
// fails at once with httpcore's time-out error of its step (ReadTimeout, WriteTimeout or
// ConnectTimeout), which httpx and the client libraries treat as they treat any time-out. The wait
// for a free connection does not count: the pool's own time-out bounds it.
//
// A request starts when its connection opens or, on a connection kept alive, with its first write
// after a read. That is exact for HTTP/1.1, which carries one request at a time; an exchange with
// a proxy counts as a request of its own. The seconds pass on the clock of support/clock.h.
// Call it before the client's first request.
void limit_each_request(const py::object& client, Int seconds);

}  // namespace ai
