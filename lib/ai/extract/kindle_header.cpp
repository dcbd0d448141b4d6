#include "extract/kindle_header.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ai {
namespace {

using Size = std::uint64_t;

// The book is a Palm database: its type, a table of where each record starts, then the records.
constexpr Size kTypeAt = 60;
constexpr std::array<std::string_view, 2> kBookTypes{"BOOKMOBI", "TEXtREAd"};
constexpr Size kRecordCountAt = 76;
constexpr Size kRecordTableAt = 78;
constexpr Size kRecordTableStep = 8;

// The first record is a header. A book in both generations' formats has another after this record.
constexpr std::string_view kBoundary = "BOUNDARY";

// Within a header. The metadata ("EXTH") follows a prefix and a part that states its own length.
constexpr Size kPrefixLength = 16;
constexpr Size kLengthAt = 20;
constexpr Size kFlagsAt = 128;
constexpr Size kHasMetadata = 0x40;

// Within the metadata.
constexpr Size kEntryCountAt = 8;
constexpr Size kMinEntryLength = 8;

// As much of it as there is.
std::string_view slice(std::string_view bytes, Size start, Size stop) {
  start = std::min<Size>(start, bytes.size());
  return bytes.substr(start, std::clamp<Size>(stop, start, bytes.size()) - start);
}

Size big_endian(std::string_view bytes, Size at, Size width = 4) {
  Size number = 0;
  for (const unsigned char byte : slice(bytes, at, at + width)) number = number << 8U | Size{byte};
  return number;
}

bool has_room_for_its_entries(std::string_view header) {
  if ((big_endian(header, kFlagsAt) & kHasMetadata) == 0) return true;
  const Size metadata_at = kPrefixLength + big_endian(header, kLengthAt);
  return big_endian(header, metadata_at + kEntryCountAt) <= header.size() / kMinEntryLength;
}

}  // namespace

bool is_kindle_book(std::string_view book) {
  const std::string_view type = slice(book, kTypeAt, kTypeAt + kBookTypes[0].size());
  return std::ranges::find(kBookTypes, type) != kBookTypes.end();
}

bool overstates_its_metadata(std::string_view book) {
  const Size records = big_endian(book, kRecordCountAt, 2);
  const auto start_of = [&](Size record) -> Size {
    return record < records ? big_endian(book, kRecordTableAt + record * kRecordTableStep)
                            : book.size();
  };
  bool is_header = true;
  for (Size index = 0; index < records; ++index) {
    const std::string_view record = slice(book, start_of(index), start_of(index + 1));
    if (is_header && !has_room_for_its_entries(record)) return true;
    is_header = record == kBoundary;
  }
  return false;
}

}  // namespace ai
