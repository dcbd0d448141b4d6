/*
 * Produces a text for an Office file from the first of three sources that works: a local
 * extractor, an upload to Moonshot, or a substitute built from the file's name and format. The
 * first two report failure as an empty optional after logging it, so read_office simply falls
 * through to the next. Both must yield more than kScantLength characters after stripping.
 * Whichever succeeds passes through shortened, while the substitute is returned as it is.
 */
#include "core/host.h"
#include "core/log.h"
#include "extract/extractors.h"
#include "loading/readers.h"
#include "loading/substitutes.h"
#include "support/error.h"
#include "vision/moonshot.h"

namespace ai {
namespace {

constexpr Int kScantLength = 50;  // A text must be longer to count.
constexpr Int kShownLength = 3500;
constexpr Int kMoonshotBudget = 10000;

// Kinds other than Word and PowerPoint end in the Excel branch, so a new FileKind would need a
// test of its own above it.
Extractor extractor_for(const FileType& type) {
  const bool is_legacy = type.has(kLegacy);
  if (type.kind == FileKind::Word) return is_legacy ? extract_doc : extract_docx;
  if (type.kind == FileKind::PowerPoint) return is_legacy ? extract_ppt : extract_pptx;
  return is_legacy ? extract_xls : extract_xlsx;
}

// The key under which the file may go to Moonshot; empty when it may not. Whoever uses a local
// model agrees to that only by setting Moonshot's own key.
Text upload_key(const Source& source) {
  const LoadOptions& options = source.options;
  // With is_local set, an api_key alone gives an empty key here and nothing is uploaded; without
  // is_local the same options give the api_key.
  return options.is_local ? options.moonshot_key.value_or(Text()) : source.recognition_key();
}

// The length is taken after stripping, so a file of blank cells or empty paragraphs does not
// count; exactly 50 characters are still too few.
bool is_substantial(const Text& text) { return text.strip().size() > kScantLength; }

Text shortened(const Text& text) {
  if (text.size() <= kShownLength) return text;
  // A text of 3500 characters passes unchanged; one of 3501 loses its last character and gains the
  // note, so the result can be longer than kShownLength.
  return fmt("{}\n\n[注：完整文档共 {} 字符，此处仅显示前 {} 字符用于分类]",
             text.first(kShownLength), text.size(), kShownLength);
}

std::optional<Text> extract_locally(const Source& source) {
  // The extractor gets the key from upload_key rather than the raw options, so the rule for local
  // models holds inside it too.
  const ExtractOptions options{.max_chars = source.options.max_chars,
                               .is_local = source.options.is_local,
                               .moonshot_key = upload_key(source)};
  const std::optional<Extraction> found =
      attempt([&] { return extractor_for(source.type)(source.path, options); },
              [](const Error& error) { log::warning("⚠️ 本地库提取文本出错: {}", error); });
  if (!found || !is_substantial(found->text)) return std::nullopt;
  log::info("✅ 本地库成功提取 {} 文件文本，方法: {}", source.extension, found->method);
  log::info("📝 提取内容长度: {} 字符", found->text.size());
  log::info("📝 内容预览: {}", found->text.preview(kPreviewLength));
  return found->text;
}

std::optional<Text> upload(const Source& source, const Text& key) {
  const auto recognize = [&] {
    return recognize_image_with_moonshot(source.path, key, kMoonshotBudget);
  };
  const auto with_processor = [&] {
    const py::object processor = host::kMoonshotProcessor.load()(key);
    if (source.type.kind != FileKind::Excel) {
      log::info("🔄 尝试截取 {} 文件的前10页进行识别...", source.extension);
    }
    return recognize();
  };
  // Only an ImportError leads to the second, direct call; other errors go up to the attempt in
  // recognize_remotely.
  return catching(PyExc_ImportError, with_processor, [&](const Error&) { return recognize(); });
}

std::optional<Text> recognize_remotely(const Source& source) {
  const Text key = upload_key(source);
  if (key.empty()) return std::nullopt;
  log::info("⚠️ 本地库提取文本失败或内容过少，尝试使用 Moonshot API 识别");
  log::info("📋 参数检查 - is_local: {}, file_parse_key: 已配置", source.options.is_local);
  const auto recognize = [&]() -> std::optional<Text> {
    // No answer becomes an empty text, which the length test below rejects together with short
    // ones.
    Text text = upload(source, key).value_or(Text());
    if (!is_substantial(text)) {
      log::warning("⚠️ Moonshot API 返回内容为空或过短，将使用文件名进行分类");
      return std::nullopt;
    }
    log::info("✅ Moonshot API 成功识别 {} 文件，内容长度: {} 字符", source.extension, text.size());
    return text;
  };
  return attempt(recognize, [](const Error& error) {
    log::error("⚠️ Moonshot API 识别 Office 文件失败: {}", error);
    log::error("详细错误：{}", error.stack_trace());
  });
}

}  // namespace

Text read_office(const Source& source) {
  log::info("📄 检测到 Office 文件 {}，优先使用本地库提取文本", source.extension);
  if (auto text = extract_locally(source)) return shortened(*text);
  if (auto text = recognize_remotely(source)) return shortened(*text);
  log::warning("⚠️ 无法提取 {} 文件内容，将使用文件名进行分类", source.extension);
  return fmt(substitutes::kOffice, source.name(), source.format());
}

}  // namespace ai
