#pragma once

#include "core/host.h"
#include "core/log.h"
#include "support/error.h"
#include "support/signature.h"

namespace ai {

// Calls `recogniser`, a function of the host's API manager, which serialises the calls to a
// service, with `arguments`. Only an ImportError, from loading or from calling it, leads to
// `fallback()`, which does the same without the manager. Every other error passes, and a result
// that is neither text nor None is a TypeError.
template <class Fallback, class... Values>
std::optional<Text> through_api_manager(const host::Import& recogniser, Fallback fallback,
                                        const Values&... arguments) {
  return catching(
      PyExc_ImportError,
      [&] {
        return Text::or_none(require_result(recogniser.load()(arguments...), PyUnicode_Type));
      },
      [&](const Error&) {
        log::warning("⚠️ api_manager 导入失败，使用备用方案");
        return fallback();
      });
}

}  // namespace ai
