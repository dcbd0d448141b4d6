#include "pipeline/default_category.h"

#include "core/file_types.h"
#include "core/host.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr double kKnownTypeConfidence = 0.5;
constexpr double kUnknownTypeConfidence = 0.3;

struct KindCategory {
  FileKind kind;
  Bilingual category;
};

constexpr auto kKindCategories = std::to_array<KindCategory>({
    {FileKind::Image, {"图片素材", "Images"}},
    {FileKind::Pdf, {"PDF文档", "PDF Documents"}},
    {FileKind::Word, {"Word文档", "Word Documents"}},
    {FileKind::Excel, {"Excel表格", "Excel Spreadsheets"}},
    {FileKind::PowerPoint, {"演示文稿", "Presentations"}},
    {FileKind::PlainText, {"文本文件", "Text Files"}},
    {FileKind::Video, {"视频资料", "Videos"}},
    {FileKind::Audio, {"音频文件", "Audio Files"}},
    {FileKind::Archive, {"压缩文件", "Archives"}},
});

std::optional<Bilingual> category_of(const FileType& type) {
  const auto found = std::ranges::find(kKindCategories, type.kind, &KindCategory::kind);
  if (!type.has(kFiledByKind) || found == kKindCategories.end()) return std::nullopt;
  return found->category;
}

}  // namespace

bool has_usable_category(const Classification& classification) {
  const Text category = classification.category();
  const auto clean = best_effort([&] { return host::sanitize_filename(category); });
  return path::is_own_folder_name(clean.value_or(category));
}

Classification default_classification(const Text& file_name, Language language) {
  if (const auto category = category_of(file_type(path::extension(file_name)))) {
    return Classification::of_file(category->in(language), kGeneralSubcategory,
                                   kKnownTypeConfidence);
  }
  return Classification::of_file(kDefaultCategory.in(language), kGeneralSubcategory,
                                 kUnknownTypeConfidence);
}

}  // namespace ai
