#include "support/exports.h"

#include "support/globals.h"

namespace ai {

void Exports::bind(const char* name) const {
  if (const auto maker = makers_.find(name); maker != makers_.end()) {
    set_global(name, maker->second());
  }
}

}  // namespace ai
