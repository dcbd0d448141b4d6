#include "pipeline/default_category.h"

#include "core/host.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr double kKnownTypeConfidence = 0.5;
constexpr double kUnknownTypeConfidence = 0.3;

struct FileType {
  std::string_view extensions;
  Bilingual category;
};

constexpr auto kFileTypes = std::to_array<FileType>({
    {".jpg .jpeg .png .gif .webp .bmp .tiff", {"图片素材", "Images"}},
    {".pdf", {"PDF文档", "PDF Documents"}},
    {".doc .docx", {"Word文档", "Word Documents"}},
    {".xls .xlsx", {"Excel表格", "Excel Spreadsheets"}},
    {".ppt .pptx", {"演示文稿", "Presentations"}},
    {".txt .md", {"文本文件", "Text Files"}},
    {".mp4 .avi .mov .mkv .wmv .flv", {"视频资料", "Videos"}},
    {".mp3 .wav .flac .aac", {"音频文件", "Audio Files"}},
    {".zip .rar .7z .tar .gz", {"压缩文件", "Archives"}},
});

}  // namespace

bool has_usable_category(const Classification& classification) {
  const Text category = classification.category();
  const auto clean = best_effort([&] { return host::sanitize_filename(category); });
  return !host::names_no_folder(clean.value_or(category));
}

Classification default_classification(const Text& file_name, Language language) {
  const Text extension = path::extension(file_name);
  for (const FileType& type : kFileTypes) {
    if (extension.is_one_of(Text(type.extensions).words())) {
      return Classification::of_file(type.category.in(language), kGeneralSubcategory,
                                     kKnownTypeConfidence);
    }
  }
  return Classification::of_file(kDefaultCategory.in(language), kGeneralSubcategory,
                                 kUnknownTypeConfidence);
}

}  // namespace ai
