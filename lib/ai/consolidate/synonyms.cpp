/*
 * Builds the table of names that stand for the same type of file, as a Python list of sets. It is
 * separate from kFileTypes and groups differently: "svg" is among the pictures here but of kind
 * Other there, so a change to one does not reach the other.
 */
#include "consolidate/synonyms.h"

namespace ai {
namespace {

// Collects the names in a Python set, where a repeated name counts once.
py::set group(Text::Words names) {
  py::set members;
  for (const Text name : names) members.add(name);
  return members;
}

}  // namespace

// Membership is by whole name: "pdf" is found, "pdf报告" is not. Add new names in lower case and to
// one set only, or two types would overlap. Each call builds new sets.
py::object make_file_type_synonyms() {
  return to_python(std::vector{
      group({"png",   "jpg",    "jpeg",  "bmp",    "gif",      "webp",     "tiff",     "svg",
             "ico",   "图片",   "图像",  "照片",   "图片文件", "图片素材", "图片资料", "图像文件",
             "image", "images", "photo", "photos", "picture",  "pictures"}),
      group({"pdf", "pdf文件", "pdf文档", "pdf资料", "pdf documents"}),
      group({"doc", "docx", "word", "word文档", "word文件", "word documents"}),
      group({"xls", "xlsx", "excel", "excel表格", "excel文件", "表格", "表格文件", "spreadsheet",
             "spreadsheets"}),
      group({"ppt", "pptx", "powerpoint", "ppt演示", "ppt文件", "演示文稿", "演示文件",
             "presentation", "presentations"}),
      group({"mp4", "avi", "mov", "mkv", "wmv", "flv", "webm", "视频", "视频文件", "视频资料",
             "video", "videos"}),
      group({"mp3", "wav", "flac", "aac", "ogg", "wma", "音频", "音频文件", "音乐", "音乐文件",
             "audio"}),
      group({"zip", "rar", "7z", "tar", "gz", "压缩文件", "压缩包", "归档文件", "archive",
             "archives", "compressed"}),
      group({"txt", "md", "csv", "log", "ini", "json", "xml", "yaml", "yml", "文本", "文本文件",
             "text", "text files"}),
  });
}

}  // namespace ai
