#include "core/settings.h"

#include "support/clock.h"

namespace ai::settings {
namespace {

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a name and its default, as literals.
Text read(const char* variable, const char* fallback) {
  const Text value = get(import_module("os").attr("environ"), variable, "");
  return value.empty() ? Text(fallback) : value;
}

}  // namespace

Text ollama_url() { return read("LIB_AI_OLLAMA_URL", "http://127.0.0.1:11434").rstrip("/"); }

Text moonshot_url() { return read("LIB_AI_MOONSHOT_URL", "https://api.moonshot.cn/v1"); }

Text probe_url() { return read("LIB_AI_PROBE_URL", "https://www.bing.com"); }

double llava_timeout() {
  const py::float_ seconds(to_float(read("LIB_AI_LLAVA_TIMEOUT", "120")));
  require_time_out(seconds);
  return seconds;
}

}  // namespace ai::settings
