#pragma once

#include <map>

#include "support/function.h"

namespace ai {

// What the module offers its host. Each folder declares its names here, in any order; the module
// then binds them in an order of its own.
class Exports {
 public:
  // Declares a function; see make_function.
  template <class Body>
  void function(Signature signature, Body body) {
    const auto name = signature.name.cast<std::string>();
    value(name, [made = make_function(std::move(signature), std::move(body))] { return made; });
  }

  // Declares any other value. It is made when it is bound, so it may use what was bound before.
  void value(const std::string& name, std::function<py::object()> make) {
    makers_.emplace(name, std::move(make));
  }

  // Makes a declared name an attribute of the module, once. Throws for a name never declared.
  void bind(const char* name);

  // Throws when a declared name has not been bound, so that none is silently left out.
  void require_all_bound() const;

 private:
  std::map<std::string, std::function<py::object()>> makers_;
};

}  // namespace ai
