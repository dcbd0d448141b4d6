/*
 * Gets text out of a file by way of Moonshot's file service, through the host's API manager or
 * directly. On the direct way an Exchange uploads the file, asks for its extracted text and, when
 * that is next to nothing, asks a chat model about the file's name. The client and the id of the
 * upload live in the Exchange, so that the clean-up can still reach them after a failure.
 */
#include "vision/moonshot.h"

#include "core/settings.h"
#include "support/paths.h"
#include "support/unicode.h"
#include "vision/api_manager.h"
#include "vision/recognition_client.h"

namespace ai {
namespace {

// Stripped texts of these lengths, or shorter, are noise.
constexpr Int kNoiseLength = 5;
// Stricter than kNoiseLength, as it applies to a body that did not parse: 10 characters are
// dropped, 11 are kept.
constexpr Int kRawNoiseLength = 10;

constexpr const char* kDescriptionModel = "moonshot-v1-8k";
constexpr int kDescriptionTokens = 100;
constexpr double kDescriptionTemperature = 0.1;

// The service answers with a JSON object; a body that is no JSON is taken for the text itself.
Text extracted_text(const Text& body) {
  // Only a JSONDecodeError counts as "no JSON"; other errors pass on to the caller.
  const auto reply =
      best_effort(import_from("json", "JSONDecodeError"), [&] { return parse_json(body); });
  if (!reply) {
    const Text raw = body.strip();
    return raw.size() > kRawNoiseLength ? raw : Text();
  }
  // A missing, null or empty "content" gives the empty text, which sends `recognize` on to
  // `describe`.
  const py::object content = get(*reply, "content");
  return truthy(content) ? Text(content) : Text();
}

// One file's stay on the service.
class Exchange {
 public:
  explicit Exchange(Text file) : file_(std::move(file)) {}

  Text recognize(const Endpoint& moonshot) {
    log::info("🌙 [备用模式] 开始使用Moonshot API识别: {}", path::base_name(file_));
    // Has to come first, since `files` and `describe` use the client without checking that it is
    // there.
    client_.emplace(moonshot);
    upload();
    Text content = extracted_text(files("content")("file_id"_a = file_id_).attr("text"));
    // Only the measuring strips the text. Five characters between blanks lead to the description,
    // while six are returned with their blanks.
    if (content.strip().size() <= kNoiseLength) return describe(moonshot.model_name);
    log::info("✅ Moonshot API 识别成功，内容长度: {} 字符", content.size());
    return content;
  }

  // Does nothing when there was no upload. Logs its failure.
  void delete_upload() const {
    // The id is set only after a successful upload, which needed the client, so past this line
    // `client_` is filled.
    if (!truthy(file_id_)) return;
    attempt(
        [&] {
          files("delete")("file_id"_a = file_id_);
          log::info("🗑️ 已删除Moonshot远程文件: {}", file_id_);
        },
        [&](const Error& error) {
          log::warning("⚠️ 删除Moonshot远程文件失败 {}: {}", file_id_, error);
        });
  }

 private:
  py::object files(const char* operation) const {
    return client_->object().attr("files").attr(operation);
  }

  // A name that did not decode would fail the request, which is sent in UTF-8.
  Text name() const { return without_surrogates(path::base_name(file_)); }

  void upload() {
    // The whole file is read into memory before it is sent.
    const py::tuple file = py::make_tuple(name(), path::read_bytes(file_));
    file_id_ = files("create")("file"_a = file, "purpose"_a = "file-extract").attr("id");
    log::info("🌙 文件已上传到Moonshot, file_id={}", file_id_);
  }

  // The model gets the file's name and none of its content, so the answer is a guess at the kind
  // of picture.
  Text describe(const Text& model_name) const {
    const Text question =
        fmt("图片文件 {} 无法直接提取文字。请简要描述：1.可能的图片类型 2.建议的分类。限50字内。",
            name());
    return client_->complete_chat(
        question, py::dict("model"_a = model_name, "max_tokens"_a = kDescriptionTokens,
                           "temperature"_a = kDescriptionTemperature));
  }

  Text file_;
  std::optional<RecognitionClient> client_;  // From the start of `recognize`.
  py::object file_id_ = py::none();
};

// These words are sought anywhere in the error's text. They only lower the log level, for a
// picture the service could not parse; the result is empty either way.
Text report_failure(const Error& error) {
  if (error.text().contains_any({"400", "text extract error", "没有解析出内容"})) {
    log::warning("⚠️ Moonshot API无法解析此图片内容: {}", error);
  } else {
    log::error("❌ Moonshot API识别失败: {}", error);
  }
  return {};
}

}  // namespace

Endpoint moonshot_endpoint(const Text& api_key) {
  return {
      .api_base = settings::moonshot_url(), .api_key = api_key, .model_name = kDescriptionModel};
}

std::optional<Text> recognize_image_with_moonshot(const Text& image_path, const Text& api_key,
                                                  Int max_chars) {
  log::info("🌙 [Moonshot识别-开始] 文件={}, max_chars={}", path::base_name(image_path), max_chars);
  // The endpoint is put together only if the fallback runs.
  const auto fallback = [&] {
    return recognize_with_moonshot_directly(image_path, moonshot_endpoint(api_key), max_chars);
  };
  return through_api_manager(host::kMoonshotRecognize, fallback, image_path, api_key, max_chars);
}

Text recognize_with_moonshot_directly(const Text& image_path, const Endpoint& moonshot,
                                      Int max_chars) {
  // Declared outside both lambdas, so that the upload's id outlives a failed `recognize`. The
  // failure is turned into the empty text first, and the deletion follows.
  Exchange exchange(image_path);
  const auto recognize = [&] { return exchange.recognize(moonshot).first(max_chars); };
  return finally([&] { return attempt(recognize, report_failure); },
                 [&] { exchange.delete_upload(); });
}

}  // namespace ai
