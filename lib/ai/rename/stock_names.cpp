/*
 * Builds fallback names as a word plus a stamp of the local time, all through stamped, which also
 * cleans the result. The Chinese word comes from the stock word that file_type gives for the
 * extension, looked up in one table.
 */
#include "rename/stock_names.h"

#include "core/file_types.h"
#include "rename/cleaning.h"
#include "support/clock.h"

namespace ai {
namespace {

constexpr Bilingual kFileWord{"文件", "File"};
constexpr const char* kDay = "_%m%d";
constexpr const char* kMinute = "_%m%d%H%M";
constexpr Int kSearchedLength = 50;
constexpr Int kLongestWord = 8;

// `full` serves name_by_type and `brief` name_by_first_word. A row without a brief word, such as
// Video, falls back to "文件".
struct TypeWords {
  StockWord word;
  const char* full;
  const char* brief = "文件";
};

constexpr auto kTypeWords = std::to_array<TypeWords>({
    {StockWord::Photo, "照片", "照片"},
    {StockWord::Picture, "图片", "图片"},
    {StockWord::Bitmap, "图片"},
    {StockWord::Animation, "动图", "动图"},
    {StockWord::Pdf, "PDF文档", "PDF"},
    {StockWord::Word, "Word文档", "Word"},
    {StockWord::Excel, "Excel表格"},
    {StockWord::Slides, "PPT演示", "PPT"},
    {StockWord::Video, "视频"},
    {StockWord::Audio, "音频"},
});

TypeWords chinese_words_for(const Text& extension) {
  const StockWord word = file_type(extension).stock_word;
  const auto found = std::ranges::find(kTypeWords, word, &TypeWords::word);
  return found == kTypeWords.end() ? TypeWords{.word = word, .full = "文件"} : *found;
}

// A word may come from the file's extension or content, which may hold what no name should.
Text stamped(const Text& word, const char* format) {
  const py::object time = import_module("time");
  // The time comes from now(), so a test that moves the clock moves the stamp too.
  return with_safe_characters(word + time.attr("strftime")(format, time.attr("localtime")(now())));
}

}  // namespace

Text name_by_type(const Text& extension, Language language) {
  if (language == Language::English) return stamped(extension.from(1).upper(), kMinute);
  return stamped(chinese_words_for(extension).full, kMinute);
}

Text name_by_first_word(const NamingRequest& request) {
  for (const Text& word : request.content.after("文件名：").first(kSearchedLength).words()) {
    // The cut comes before the full stop is sought: "report.pdf" becomes "report.p" and then
    // "report", while "quarterly.pdf" becomes "quarterl".
    const Text cleaned = with_safe_characters(before_full_stop(word.first(kLongestWord)));
    // The length tested is that of the uncut word, so single characters are passed over, as are
    // words of which cleaning leaves nothing.
    if (word.size() > 1 && !cleaned.empty()) return stamped(cleaned, kDay);
  }
  if (request.language == Language::English) return stamped(kFileWord.english, kDay);
  return stamped(chinese_words_for(request.extension).brief, kDay);
}

Text name_by_time(Language language) { return stamped(kFileWord.in(language), kMinute); }

}  // namespace ai
