// The types of file that the module tells by their extension: each extension once, with what each
// feature needs to know of it. Where features treat files of one kind differently, a row says so.
#pragma once

#include "support/text.h"

namespace ai {

// What a file is. The loader reads each kind but Audio, Archive and Other.
enum class FileKind {
  Other,
  PlainText,
  Pdf,
  Html,
  Word,
  Excel,
  PowerPoint,
  Image,
  Video,
  Audio,
  Archive,
  Epub,
  Mobi
};

// How long a load may take before its size is counted.
enum class LoadTime { Short, Usual, Long, Longer };

// The word for the type in the names that files get when the model gives them none.
enum class StockWord {
  None,
  Photo,
  Picture,
  Bitmap,
  Animation,
  Pdf,
  Word,
  Excel,
  Slides,
  Video,
  Audio
};

// What sets a type apart from others of its kind.
enum FileTrait : unsigned {
  kProse = 1U,         // Simple to classify: prose.
  kData = 2U,          // Simple to classify: data.
  kFiledByKind = 4U,   // Filed under its kind's category when nothing better is known.
  kLegacy = 8U,        // An Office format from before the XML ones.
  kOnlyInBooks = 16U,  // HTML that is read only as a book's chapter.
};

struct FileType {
  std::string_view extension;  // In lower case, with its dot.
  FileKind kind = FileKind::Other;
  LoadTime load_time = LoadTime::Usual;
  unsigned traits = 0;
  StockWord stock_word = StockWord::None;

  bool has(FileTrait trait) const { return (traits & trait) != 0; }
  bool is_office() const {
    return kind == FileKind::Word || kind == FileKind::Excel || kind == FileKind::PowerPoint;
  }
};

// Each row: the extension, its kind, load time, traits and stock word; what a row leaves out is
// Usual, no trait and None. Each extension has one row, and the order means nothing.
inline constexpr auto kFileTypes = [] {
  using enum FileKind;
  using enum LoadTime;
  return std::to_array<FileType>({
      {".txt", PlainText, Short, kProse | kFiledByKind},
      {".md", PlainText, Short, kProse | kFiledByKind},
      {".rtf", PlainText, Short, kProse},
      {".log", PlainText, Usual, kData},
      {".ini", PlainText},
      {".csv", PlainText, Usual, kData},
      {".json", PlainText, Usual, kData},
      {".xml", PlainText},
      {".yaml", PlainText},
      {".yml", PlainText},
      {".pdf", Pdf, Longer, kFiledByKind, StockWord::Pdf},
      {".html", Html},
      {".htm", Html, Usual, kOnlyInBooks},
      {".xhtml", Html, Usual, kOnlyInBooks},
      {".doc", Word, Long, kLegacy | kFiledByKind, StockWord::Word},
      {".docx", Word, Usual, kFiledByKind, StockWord::Word},
      {".xls", Excel, Long, kLegacy | kFiledByKind, StockWord::Excel},
      {".xlsx", Excel, Usual, kFiledByKind, StockWord::Excel},
      {".ppt", PowerPoint, Longer, kLegacy | kFiledByKind, StockWord::Slides},
      {".pptx", PowerPoint, Long, kFiledByKind, StockWord::Slides},
      {".jpg", Image, Longer, kFiledByKind, StockWord::Photo},
      {".jpeg", Image, Longer, kFiledByKind, StockWord::Photo},
      {".png", Image, Longer, kFiledByKind, StockWord::Picture},
      {".gif", Image, Usual, kFiledByKind, StockWord::Animation},
      {".bmp", Image, Longer, kFiledByKind, StockWord::Bitmap},
      {".tiff", Image, Longer, kFiledByKind},
      {".webp", Image, Longer, kFiledByKind, StockWord::Picture},
      {".svg", Other, Short},
      {".mp4", Video, Usual, kFiledByKind, StockWord::Video},
      {".avi", Video, Usual, kFiledByKind, StockWord::Video},
      {".mov", Video, Usual, kFiledByKind, StockWord::Video},
      {".mkv", Video, Usual, kFiledByKind},
      {".flv", Video, Usual, kFiledByKind},
      {".wmv", Video, Usual, kFiledByKind},
      {".webm", Video},
      {".m4v", Video},
      {".mpg", Video},
      {".mpeg", Video},
      {".mp3", Audio, Usual, kFiledByKind, StockWord::Audio},
      {".wav", Audio, Usual, kFiledByKind, StockWord::Audio},
      {".flac", Audio, Usual, kFiledByKind},
      {".aac", Audio, Usual, kFiledByKind},
      {".zip", Archive, Usual, kFiledByKind},
      {".rar", Archive, Usual, kFiledByKind},
      {".7z", Archive, Usual, kFiledByKind},
      {".tar", Archive, Usual, kFiledByKind},
      {".gz", Archive, Usual, kFiledByKind},
      {".epub", Epub},
      {".mobi", Mobi},
      {".azw3", Mobi},
  });
}();

// The type of an extension in lower case, with its dot; of kind Other for one not in the table.
inline FileType file_type(const Text& extension) {
  const auto found = std::ranges::find_if(
      kFileTypes, [&](const FileType& type) { return extension == Text(type.extension); });
  return found == kFileTypes.end() ? FileType{} : *found;
}

}  // namespace ai
