/*
 * Sends the question and the base64 image to Ollama in one JSON request and takes the description
 * from the reply. Errors at any step, from reading the image to parsing the reply, end in the one
 * handler of recognize_image_with_llava.
 */
#include "vision/llava.h"

#include "core/log.h"
#include "core/settings.h"
#include "support/error.h"
#include "support/request_limit.h"
#include "vision/base64.h"

namespace ai {
namespace {

constexpr const char* kQuestion =
    "请详细描述这张图片的内容，包括文字、场景、物体等所有可见信息。将返回的结果控制在100个文字以内";

Text describe(const Text& image_path) {
  log::info("🖼️ [LLaVA识别-开始] 文件={}", path::base_name(image_path));
  const py::dict request("model"_a = "llava", "prompt"_a = kQuestion,
                         "images"_a = std::array{encode_image_to_base64(image_path)},
                         "stream"_a = false);
  // One setting serves both limits; the second takes whole seconds and is rounded up, so 2.5
  // becomes 3.
  const double seconds = settings::llava_timeout();
  const py::object client = import_module("httpx").attr("Client")("timeout"_a = seconds);
  // Its time-out holds for each read alone, and a server that trickled would hold the call for
  // ever.
  limit_each_request(client, static_cast<Int>(std::ceil(seconds)));
  const py::object reply = with(client, [&](const py::object& http) -> py::object {
    return http.attr("post")(settings::ollama_url() + "/api/generate", "json"_a = request);
  });
  // An HTTP error status becomes an exception here, before its body could be taken for an answer.
  reply.attr("raise_for_status")();
  return get(reply.attr("json")(), "response", Text());
}

}  // namespace

Text recognize_image_with_llava(const Text& image_path, Int max_chars) {
  return attempt([&] { return describe(image_path).first(max_chars); },
                 [](const Error& error) {
                   log::error("使用LLaVA模型识别图片失败: {}", error);
                   return Text();
                 });
}

}  // namespace ai
