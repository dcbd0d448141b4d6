// EPUB books, and MOBI and AZW3 books, which unpack to HTML or to an EPUB.
#include "core/file_types.h"
#include "extract/chain.h"
#include "extract/html_text.h"
#include "extract/kindle_header.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr Int kMaxChapterBytes = Int{64} * 1024 * 1024;

bool is_chapter(const Text& name) {
  const auto is_html = [&](const FileType& type) {
    return type.kind == FileKind::Html && name.ends_with(Text(type.extension));
  };
  return std::ranges::any_of(kFileTypes, is_html) && !name.lower().contains_any({"toc", "nav"});
}

// EPUB allows only these two methods, and only with these does `zipfile` inflate no more than it
// is asked for.
bool is_stored_or_deflated(const py::object& member) {
  const py::object method = member.attr("compress_type");
  return method.equal(import_from("zipfile", "ZIP_STORED")) ||
         method.equal(import_from("zipfile", "ZIP_DEFLATED"));
}

// Nothing for a member that is too large to be inflated safely.
std::optional<Text> read_chapter(const py::object& archive, const Text& name) {
  const py::object member = archive.attr("getinfo")(name);
  const Int size = to_int(member.attr("file_size"));
  if (size > kMaxChapterBytes || !is_stored_or_deflated(member)) return std::nullopt;
  // The size is only what the archive claims. Unbounded, read() would inflate all there is.
  const py::object bytes = with(archive.attr("open")(name),
                                [&](const py::object& file) { return file.attr("read")(size); });
  return strip_html_tags(bytes.attr("decode")("utf-8", "ignore"));
}

// The chapters in the order of their names, until there are `max_chars` characters. One that cannot
// be read is left out.
Text read_chapters(const py::object& archive, Int max_chars) {
  std::vector<Text> names = texts(archive.attr("namelist")());
  std::erase_if(names, std::not_fn(is_chapter));
  std::ranges::sort(names);
  Text text;
  for (const Text& name : names) {
    const auto chapter = best_effort([&] { return read_chapter(archive, name); });
    if (!chapter) continue;
    if (!chapter->empty()) text += *chapter + "\n\n";
    if (text.size() >= max_chars) break;
  }
  return text;
}

// The archive reads its members from the file that was opened, which stays open meanwhile.
Text read_epub(const Text& path, Int max_chars) {
  return with(path::open_binary(path), [&](const py::object& file) {
    return with(import_from("zipfile", "ZipFile")(file),
                [&](const py::object& archive) { return read_chapters(archive, max_chars); });
  });
}

// The unpacker's main file is an EPUB for newer books, and a PDF for replicas of printed ones.
Text read_main_file(const Text& path, Int max_chars) {
  const FileKind kind = file_type(path::extension(path)).kind;
  if (kind == FileKind::Epub) return read_epub(path, max_chars);
  if (kind == FileKind::Pdf) return {};
  return strip_html_tags(path::read_text(path));
}

void remove_unpacked(const py::object& folder) {
  if (!truthy(folder)) return;
  best_effort([&] { import_from("shutil", "rmtree")(folder, "ignore_errors"_a = true); });
}

// mobi.extract() creates its folder first, and leaves it behind when the book is damaged or
// protected. Its name then survives only in the failed call's frame. (Searching the temporary
// folder would also find those of other threads.)
void remove_abandoned_folder(const Error& error) {
  const py::object traceback = error.attr("__traceback__");
  if (traceback.is_none()) return;
  const py::object folder = get(traceback.attr("tb_frame").attr("f_locals"), "tempdir");
  if (path::base_name(Text::of(folder)).starts_with("mobiex")) remove_unpacked(folder);
}

// The unpacker's folder and its main file. The unpacker takes a path: it is given one that names
// the file that was examined, held open until the unpacker is done.
py::object unpack_book(const py::object& mobi, const Text& path) {
  return with(path::open_binary(path), [&](const py::object& file) {
    const py::bytes book = file.attr("read")();
    if (!is_kindle_book(book) || overstates_its_metadata(book)) {
      raise(PyExc_ValueError, "文件头已损坏");
    }
    return catching(
        PyExc_BaseException,
        [&] { return mobi.attr("extract")(path::name_of_open_file(file, path)); },
        [](const Error& error) -> py::object {
          remove_abandoned_folder(error);
          error.raise();
        });
  });
}

Text read_mobi(const py::object& mobi, const Text& path, Int max_chars) {
  const auto [folder, main_file] = unpack<2>(unpack_book(mobi, path));
  return finally([&] { return read_main_file(main_file, max_chars); },
                 [&] { remove_unpacked(folder); });
}

Text mobi_text(const Text& path, Int max_chars) {
  return read_mobi(import_module("mobi"), path, max_chars);
}

const apart::Reading kEpubText{"epub", read_epub};
const apart::Reading kMobiText{"mobi", mobi_text};

Extraction extract_book(const std::function<Text()>& read, const char* method, FailureLine failure,
                        Int max_chars) {
  const auto text = attempt(read, [&](const Error& error) { log::error(failure, error); });
  return unless_blank(text.value_or(""), method, max_chars).value_or(Extraction{});
}

}  // namespace

Extraction extract_epub(const Text& path, const ExtractOptions& options) {
  return extract_book([&] { return kEpubText(path, options.max_chars); }, "EPUB本地提取",
                      "EPUB提取失败: {}", options.max_chars);
}

Extraction extract_mobi(const Text& path, const ExtractOptions& options) {
  // A package that fails to import in any way, as under `-W error` for the deprecated module it
  // imports, is as good as absent.
  const auto mobi = best_effort([] { return import_module("mobi"); });
  if (!mobi) {
    log::error("mobi 库未安装，无法解析 MOBI/AZW3 格式，请执行 pip install mobi");
    return {};
  }
  return extract_book([&] { return kMobiText(path, options.max_chars); }, "MOBI/AZW3本地提取",
                      "MOBI/AZW3提取失败: {}", options.max_chars);
}

}  // namespace ai
