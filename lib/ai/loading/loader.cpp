#include "loading/loader.h"

#include "apart/reading.h"
#include "core/log.h"
#include "loading/readers.h"
#include "support/error.h"

namespace ai {
namespace {

bool is_readable(const Text& file_path) {
  if (!path::exists(file_path)) {
    log::error("文件不存在: {}", file_path);
    return false;
  }
  const auto report = [&](const Error& error) {
    if (error.is(path::special_file_error())) {
      // Opened, a pipe would wait for a writer, on a thread that no time limit may bound.
      log::error.write(error.text());
    } else if (error.is(PyExc_PermissionError)) {
      log::error("没有权限读取文件: {}", file_path);
    } else {
      log::error("文件读取测试失败: {}, 错误: {}", file_path, error);
    }
  };
  return attempt([&] { return path::read_bytes(file_path, 1); }, report).has_value();
}

Text read_other_than_office(const Source& source) {
  const FileKind kind = source.type.kind;
  if (kind == FileKind::Image) return read_image(source);
  if (kind == FileKind::Video) return read_video(source);
  if (kind == FileKind::PlainText) return read_plain_text(source);
  if (kind == FileKind::Pdf) return read_pdf(source);
  if (kind == FileKind::Html && !source.type.has(kOnlyInBooks)) return read_html(source);
  if (kind == FileKind::Epub) return read_epub(source);
  if (kind == FileKind::Mobi) return read_mobi(source);

  const Text reason = "不支持的文件类型: " + source.extension;
  log::info("文件识别失败 - 文件路径: {}, 识别方式: 不支持的文件类型, 错误信息: {}", source.path,
            reason);
  raise(PyExc_ValueError, reason);
}

std::optional<Text> read(const Source& source) {
  if (source.type.is_office()) return read_office(source);
  return attempt([&] { return read_other_than_office(source); },
                 [&](const Error& error) {
                   log::error("加载文件 {} 时出错: {}", source.stem, error);
                   log::info("文件识别异常 - 文件路径: {}, 识别方式: 异常处理, 错误信息: {}",
                             source.path, error);
                 });
}

}  // namespace

std::optional<Text> load_document(const Text& file_path, const LoadOptions& options) {
  log::debug("📄 load_document: {}, local={}", path::base_name(file_path), options.is_local);
  if (!is_readable(file_path)) return std::nullopt;
  const apart::CallTime time;
  const Source source{.path = file_path, .options = options};
  const std::optional<Text> text = read(source);
  if (!text) return std::nullopt;
  return fmt("文件名：{}\n\n{}", source.stem, *text);
}

}  // namespace ai
