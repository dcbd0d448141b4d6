/*
 * Declares the image functions and values that Python sees. Each declaration pairs a signature
 * with a small adapter, which reads the bound arguments by name and calls the C++ function. Types
 * are already tested when an adapter runs, so it only converts. Two helpers cover the common
 * shapes, an image path alone and an image path with settings and a length limit, and
 * `declare_vision` runs the three groups.
 */
#include "vision/bindings.h"

#include "apart/reading.h"
#include "core/globals.h"
#include "vision/base64.h"
#include "vision/compression.h"
#include "vision/compression_child.h"
#include "vision/crash_markers.h"
#include "vision/llava.h"
#include "vision/moonshot.h"
#include "vision/ocr.h"
#include "vision/online_model.h"
#include "vision/preprocessing.h"
#include "vision/recognition_client.h"

namespace ai {
namespace {

// A function of `image_path` alone.
void declare_image_function(Exports& exports, const char* name, Text (*function)(const Text&)) {
  // Captures by copy, because the adapter is called after this function has returned.
  exports.function({name, {param::text("image_path")}}, [=](const Arguments& args) {
    const apart::CallTime time;
    return function(args.text("image_path"));
  });
}

// A recogniser takes `image_path`, then the text parameters `settings`, which `read` turns into its
// arguments, then `max_chars`.
template <class Recogniser, class... Read>
void declare_recogniser(Exports& exports, const char* name, Recogniser recognise,
                        const Parameters& settings = {}, Read... read) {
  // The order here is the positional order in Python. With `api_key` as the only setting the
  // signature is `(image_path, api_key, max_chars=5000)`; with none it is `(image_path,
  // max_chars=5000)`. The limit has a default, so it has to follow the required settings.
  const Parameters parameters = Parameters{param::text("image_path")} + settings +
                                Parameters{param::integer("max_chars", 5000)};
  exports.function({name, parameters}, [=](const Arguments& args) {
    const apart::CallTime time;
    // Each `read` yields one C++ argument, however many parameters it looks up: `endpoint_of`
    // turns three into a single Endpoint. Without readers the pack is empty, and the call is
    // `recognise(path, max_chars)`. Names that a reader asks for must be declared in `settings`.
    return recognise(args.text("image_path"), read(args)..., args.integer("max_chars"));
  });
}

Text key_of(const Arguments& args) { return args.text("api_key"); }

Endpoint moonshot_of(const Arguments& args) { return moonshot_endpoint(key_of(args)); }

// The fields are filled by name, since their order differs from that of the Python parameters,
// where the key comes first.
Endpoint endpoint_of(const Arguments& args) {
  return {.api_base = args.text("api_base"),
          .api_key = key_of(args),
          .model_name = args.text("model_name")};
}

void declare_recognisers(Exports& exports) {
  const Parameters key{param::text("api_key")};
  // Callers may pass these by position, so changing the order would silently swap three values of
  // the same type.
  const Parameters endpoint = key + Parameters{param::text("api_base"), param::text("model_name")};
  declare_image_function(exports, "encode_image_to_base64", encode_image_to_base64);
  declare_image_function(exports, "preprocess_image_for_ocr", preprocess_image_for_ocr);
  declare_recogniser(exports, "recognize_image_with_basic_ocr", recognize_image_with_basic_ocr);
  declare_recogniser(exports, "recognize_image_with_llava", recognize_image_with_llava);
  // This and the next function look alike from Python, but differ in their reader: this one
  // receives the bare key, the direct one an Endpoint made from that key.
  declare_recogniser(exports, "recognize_image_with_moonshot", recognize_image_with_moonshot, key,
                     key_of);
  declare_recogniser(exports, "_recognize_image_with_moonshot_fallback",
                     recognize_with_moonshot_directly, key, moonshot_of);
  declare_recogniser(exports, "recognize_image_with_online_model",
                     recognize_image_with_online_model, endpoint, endpoint_of);
  declare_recogniser(exports, "_recognize_image_with_online_model_fallback",
                     recognize_with_online_model_directly, endpoint, endpoint_of);
  // The signature has no `model_name`, so that field of the initialiser is left out.
  exports.function(
      {"_get_thread_local_client", {param::text("api_key"), param::text("api_base")}},
      [](const Arguments& args) {
        return RecognitionClient({.api_base = args.text("api_base"), .api_key = key_of(args)})
            .object();
      });
}

// Serves both compression functions. Defaults belong to their signatures: the first may omit both
// numbers and gets 1024 and 75, while the second requires them. Python's `max_size` becomes
// `max_side`.
JpegLimits jpeg_limits(const Arguments& args) {
  return {.max_side = args.integer("max_size"), .quality = args.integer("quality")};
}

void declare_compression(Exports& exports) {
  exports.function({"compress_image_for_api",
                    {param::text("image_path"), param::integer("max_size", 1024),
                     param::integer("quality", 75)}},
                   [](const Arguments& args) {
                     const apart::CallTime time;
                     return compress_image_for_api(args.text("image_path"), jpeg_limits(args));
                   });
  exports.function(
      {"_compress_image_in_subprocess",
       {param::text("image_path"), param::integer("max_size"), param::integer("quality")}},
      [](const Arguments& args) {
        // An absent result becomes empty bytes, so Python gets a bytes object either way and tells
        // failure by its length.
        return compress_in_child_process(args.text("image_path"), jpeg_limits(args))
            .value_or(py::bytes());
      });
}

void declare_crash_markers(Exports& exports) {
  // The names of both values are taken from their `globals` entries instead of being spelled
  // again, so a renaming there carries over to here.
  exports.value(globals::kCrashMarkerFolder.name(), default_crash_marker_folder);
  exports.value(globals::kCrashDetected.name(), [] { return py::bool_(false); });
  // The lambdas only drop the Arguments, which these functions do not take.
  exports.function({"_check_pil_crash_history"},
                   [](const Arguments&) { check_pil_crash_history(); });
  exports.function({"_set_pil_sentinel"}, [](const Arguments&) { set_pil_sentinel(); });
  exports.function({"_clear_pil_sentinel"}, [](const Arguments&) { clear_pil_sentinel(); });
}

}  // namespace

void declare_vision(Exports& exports) {
  declare_recognisers(exports);
  declare_compression(exports);
  declare_crash_markers(exports);
}

}  // namespace ai
