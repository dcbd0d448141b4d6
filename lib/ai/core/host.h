// Everything the module takes from the host's sibling modules once it is running
// (docs/host.md). Each name is imported at each use, so a host may leave out what it
// does not need; a missing module or name is an ImportError.
#pragma once

#include "core/globals.h"
#include "support/threads.h"

namespace ai::host {

class Import {
 public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as in `from module import name`.
  constexpr Import(const char* module, const char* name) : module_(module), name_(name) {}

  py::object load() const { return import_from(module_, name_); }

 private:
  const char* module_;
  const char* name_;
};

inline constexpr Import kLocalModelClass{"lib.local_model", "LocalModelLLMWrapper"};
inline constexpr Import kCreateLocalLlm{"lib.local_model", "create_local_llm"};
inline constexpr Import kTestBuiltinModel{"lib.local_model", "test_builtin_model"};
inline constexpr Import kGetVisionModel{"lib.local_model", "get_vision_model"};

inline constexpr Import kCommon{"lib.common", "Common"};

inline constexpr Import kThreadManager{"lib.async_scanner", "thread_manager"};
inline constexpr Import kCacheManager{"lib.async_scanner", "cache_manager"};

inline constexpr Import kRefineUserPrompt{"lib.custom_prompt_priority", "refine_user_prompt"};
inline constexpr Import kClassifyWithPriority{"lib.custom_prompt_priority",
                                              "classify_with_custom_prompt_priority"};

inline constexpr Import kMoonshotRecognize{"lib.api_manager", "safe_moonshot_recognize"};
inline constexpr Import kOnlineModelRecognize{"lib.api_manager", "safe_online_model_recognize"};

inline constexpr Import kOcrOptimizer{"lib.ocr_optimizer", "ocr_optimizer"};
inline constexpr Import kMultimodalService{"lib.multimodal_ai", "multimodal_service"};
inline constexpr Import kMoonshotProcessor{"lib.pdf_moonshot_processor", "PDFMoonshotProcessor"};
inline constexpr Import kFfmpegManager{"lib.video_processor", "ffmpeg_manager"};
inline constexpr Import kVideoAnalyzer{"lib.video_processor", "video_analyzer"};

// `name` as the host would spell it as a folder name. The host may write its clean-up without
// locks, so no two threads are ever inside it at once; a clean-up that calls back into the module
// passes its own thread through.
inline Text sanitize_filename(py::handle name) {
  const py::object clean = kCommon.load().attr("sanitize_filename");
  const LockGuard one_at_a_time(globals::kSanitizeLock.get());
  return clean(name);
}

}  // namespace ai::host
