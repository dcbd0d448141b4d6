/*
 * Has a vision model describe an image, through the host's API manager or by a chat request of its
 * own. On the direct way the image is compressed, put into the message as a data URL and sent by a
 * RecognitionClient made for that one request.
 */
#include "vision/online_model.h"

#include "vision/api_manager.h"
#include "vision/base64.h"
#include "vision/compression.h"
#include "vision/recognition_client.h"

namespace ai {
namespace {

// A picture of 2048 x 1536 goes out as 1024 x 768.
constexpr JpegLimits kUploadLimits{.max_side = 1024, .quality = 70};
constexpr int kAnswerTokens = 500;

constexpr const char* kQuestion =
    "请分析这张图片并回答："
    "1.图片中有哪些文字？（如果没有就说无）"
    "2.图片的场景和主要内容是什么？（如风景、人物、建筑、动物、食物、文档等）"
    "3.图片的整体主题概括。请详细描述，不要省略。";

// A chat message of two parts, the text and then the image. Base64 makes four characters of three
// bytes, so a JPEG of 300 KB takes up 400 KB in the request.
py::object question_about(const Text& image_path) {
  const Text url =
      "data:image/jpeg;base64," + to_base64(compress_image_for_api(image_path, kUploadLimits));
  return to_python(
      std::array{py::dict("type"_a = "text", "text"_a = kQuestion),
                 py::dict("type"_a = "image_url", "image_url"_a = py::dict("url"_a = url))});
}

}  // namespace

std::optional<Text> recognize_image_with_online_model(const Text& image_path,
                                                      const Endpoint& endpoint, Int max_chars) {
  // The values after the fallback are passed by position, with the key before the address.
  return through_api_manager(
      host::kOnlineModelRecognize,
      [&] { return recognize_with_online_model_directly(image_path, endpoint, max_chars); },
      image_path, endpoint.api_key, endpoint.api_base, endpoint.model_name, max_chars);
}

Text recognize_with_online_model_directly(const Text& image_path, const Endpoint& endpoint,
                                          Int max_chars) {
  const Text& model_name = endpoint.model_name;
  const auto recognize = [&] {
    log::info("🤖 [备用模式] 开始使用在线模型识别图片: {}, 图片: {}", model_name,
              path::base_name(image_path));
    // Made before the client, so an image that cannot be read fails without a request.
    const py::object question = question_about(image_path);
    const Text answer = RecognitionClient(endpoint).complete_chat(
        question, py::dict("model"_a = model_name, "max_tokens"_a = kAnswerTokens));
    // Logs the full length; the cut to `max_chars` comes after it.
    log::info("🤖 在线模型 {} 识别成功，内容长度: {} 字符", model_name, answer.size());
    return answer.first(max_chars);
  };
  return attempt(recognize, [&](const Error& error) {
    log::error("❌ 在线模型 {} 识别失败: {}", model_name, error);
    return Text();
  });
}

}  // namespace ai
