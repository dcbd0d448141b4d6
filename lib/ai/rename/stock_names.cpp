#include "rename/stock_names.h"

#include "rename/cleaning.h"
#include "support/clock.h"

namespace ai {
namespace {

constexpr Bilingual kFileWord{"文件", "File"};
constexpr const char* kDay = "_%m%d";
constexpr const char* kMinute = "_%m%d%H%M";
constexpr Int kSearchedLength = 50;
constexpr Int kLongestWord = 8;

struct TypeWords {
  const char* extension;
  const char* full;
  const char* brief = "文件";
};

constexpr auto kTypeWords = std::to_array<TypeWords>({
    {".jpg", "照片", "照片"},
    {".jpeg", "照片", "照片"},
    {".png", "图片", "图片"},
    {".gif", "动图", "动图"},
    {".webp", "图片", "图片"},
    {".bmp", "图片"},
    {".pdf", "PDF文档", "PDF"},
    {".doc", "Word文档", "Word"},
    {".docx", "Word文档", "Word"},
    {".xls", "Excel表格"},
    {".xlsx", "Excel表格"},
    {".ppt", "PPT演示", "PPT"},
    {".pptx", "PPT演示", "PPT"},
    {".mp4", "视频"},
    {".avi", "视频"},
    {".mov", "视频"},
    {".mp3", "音频"},
    {".wav", "音频"},
});

TypeWords chinese_words_for(const Text& extension) {
  for (const TypeWords& words : kTypeWords) {
    if (extension == words.extension) return words;
  }
  return {.extension = "", .full = "文件"};
}

Text stamped(const Text& word, const char* format) {
  const py::object time = import_module("time");
  return word + time.attr("strftime")(format, time.attr("localtime")(now()));
}

}  // namespace

Text name_by_type(const Text& extension, Language language) {
  if (language == Language::English) return stamped(extension.from(1).upper(), kMinute);
  return stamped(chinese_words_for(extension).full, kMinute);
}

Text name_by_first_word(const NamingRequest& request) {
  for (const Text& word : request.content.after("文件名：").first(kSearchedLength).words()) {
    const Text cleaned = with_safe_characters(before_full_stop(word.first(kLongestWord)));
    if (word.size() > 1 && !cleaned.empty()) return stamped(cleaned, kDay);
  }
  if (request.language == Language::English) return stamped(kFileWord.english, kDay);
  return stamped(chinese_words_for(request.extension).brief, kDay);
}

Text name_by_time(Language language) { return stamped(kFileWord.in(language), kMinute); }

}  // namespace ai
