// Log lines, written through the host's logger. Patterns are those of fmt(). Any thread may log.
// Never pass a key: write presence(...) instead.
#pragma once

#include "core/globals.h"
#include "support/format.h"
#include "support/globals.h"
#include "support/regex.h"
#include "support/threads.h"

namespace ai::log {

// One of the logger's methods.
class Level {
 public:
  constexpr explicit Level(const char* method) : method_(method) {}

  template <PythonValue... Values>
  void operator()(FormatPattern<sizeof...(Values)> pattern, const Values&... values) const {
    write(fmt(pattern, values...));
  }

  void write(const Text& line) const { globals::kLogger.get().attr(method_)(line); }

 private:
  const char* method_;
};

inline constexpr Level debug{"debug"};
inline constexpr Level info{"info"};
inline constexpr Level warning{"warning"};
inline constexpr Level warn{"warn"};
inline constexpr Level error{"error"};

// A progress line of a model call, tagged with the calling thread.
inline void llm_trace(const Text& message) {
  info("[LLM-DEBUG][Thread-{}] {}", Thread::current_ident(), message);
}

// How a line says whether a key or an option is set.
constexpr const char* presence(bool present) { return present ? "有" : "无"; }

// How a line shows an endpoint: without the `user:password@` it may have.
inline std::optional<Text> endpoint(const std::optional<Text>& url) {
  constexpr Regex kCredentials{R"(^([^/]*//)?[^/?#]*@)"};
  if (!url) return std::nullopt;
  return kCredentials.replace(*url, R"(\1)");
}

}  // namespace ai::log
