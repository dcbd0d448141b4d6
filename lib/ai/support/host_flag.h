#pragma once

#include "support/python.h"

namespace ai {

// A truth value as the host gave it, None or 1 as well: it counts by its truth, and is logged and
// handed on to the host as it stands.
class HostFlag : public py::object {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): set as the bool that it stands for.
  HostFlag(bool value = false) : py::object(py::bool_(value)) {}
  explicit HostFlag(py::object given) : py::object(std::move(given)) {}

  // Its truth, not whether it holds an object.
  // NOLINTNEXTLINE(google-explicit-constructor)
  operator bool() const { return truthy(*this); }
};

}  // namespace ai
