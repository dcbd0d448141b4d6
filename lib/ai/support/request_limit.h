// A limit on the whole of each HTTP request. httpx limits each read and each write alone, so a
// server that sends a byte now and then can hold a request for ever.
#pragma once

#include "support/python.h"

namespace ai {

// Gives each request that `client`, an `httpx.Client`, sends at most `seconds` in all: its
// connection, its exchange with a proxy, the redirects that it follows and the reading of its
// reply, also of a body that is read after `send` has returned. A retry of a client library sends
// a request of its own. The time runs on the monotonic clock of support/clock.h, from the request's
// first step on the network: the wait for its first connection does not count, the pool's own
// time-out bounds that.
//
// Each read, write and handshake of a request then waits no longer than the request has left, and
// past that fails at once with httpcore's time-out error of its step (ReadTimeout, WriteTimeout or
// ConnectTimeout), which httpx and the client libraries treat as they treat any time-out. It holds
// on every transport of httpx's own kind that the client has, those for the proxies of the
// environment included, and whatever hooks the client is given later. Call it before the client's
// first request.
void limit_each_request(const py::object& client, Int seconds);

}  // namespace ai
