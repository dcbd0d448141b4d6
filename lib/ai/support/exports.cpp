/*
 * Turns declared exports into module attributes, running each maker once.
 */
#include "support/exports.h"

#include <stdexcept>

#include "support/globals.h"

namespace ai {

void Exports::bind(const char* name) {
  const auto maker = makers_.find(name);
  if (maker == makers_.end()) throw std::logic_error(std::string("undeclared export ") + name);
  set_global(name, maker->second());
  // Erased only after success, so require_all_bound sees what is left.
  makers_.erase(maker);
}

void Exports::require_all_bound() const {
  if (!makers_.empty()) throw std::logic_error("export never bound: " + makers_.begin()->first);
}

}  // namespace ai
