#include "extract/cell_grid.h"

#include <cstdint>

#include "extract/sector_chain.h"
#include "support/error.h"

namespace ai {
namespace {

using Number = std::uint64_t;

constexpr Number kRows = 65536;
constexpr Number kColumns = 256;

// Every record starts with its type and the length of its body, two bytes each.
constexpr Number kHeaderLength = 4;

constexpr Number kEndOfSubstream = 0x000A;
// In the workbook's globals: where one sheet starts in the stream, and its name.
constexpr Number kSheet = 0x0085;
constexpr Number kDimensions = 0x0200;
// A row of compressed numbers: the row, the first column, the numbers, the last column.
constexpr Number kNumbersInARow = 0x00BD;
// The cells of one value each, whose bodies start with the row and the column. Blank cells do not
// count: python-calamine leaves them out of its grid.
constexpr std::array<Number, 7> kValueCells = {
    0x0006,  // formula
    0x00D6,  // rich text
    0x00FD,  // text in the table of shared strings
    0x0203,  // number
    0x0204,  // text
    0x0205,  // truth value or error
    0x027E,  // compressed number
};

// About a millisecond's work. Below that, getting the GIL back can cost more than the work itself.
constexpr std::size_t kBytesWorthReleasingGil = 1'000'000;

// As much of it as there is; missing bytes count as zeros.
Number little_endian(std::string_view bytes, Number at, Number width) {
  Number number = 0;
  for (Number index = std::min<Number>(at + width, bytes.size()); index > at; --index) {
    number = number << 8U | static_cast<unsigned char>(bytes[index - 1]);
  }
  return number;
}

struct Record {
  Number start;
  Number type;
  std::string_view body;

  Number end() const { return start + kHeaderLength + body.size(); }
};

// Nothing where no whole record starts.
std::optional<Record> record_at(std::string_view stream, Number start) {
  if (start + kHeaderLength > stream.size()) return std::nullopt;
  const Number length = little_endian(stream, start + 2, 2);
  if (start + kHeaderLength + length > stream.size()) return std::nullopt;
  return Record{start, little_endian(stream, start, 2),
                stream.substr(start + kHeaderLength, length)};
}

// Rows are numbers of four bytes in the format of Excel 97, of two in that of Excel 5;
// python-calamine tells them apart by the record's length. The last row and column given are
// those after the sheet's end. python-calamine takes the first row from the last whatever their
// order, so that a first row after the last claims some four billion rows.
bool claims_beyond_grid(std::string_view dimensions) {
  const Number row_width = dimensions.size() >= 14 ? 4 : 2;
  const Number first_row = little_endian(dimensions, 0, row_width);
  const Number end_row = little_endian(dimensions, row_width, row_width);
  const Number end_column = little_endian(dimensions, 2 * row_width + 2, 2);
  return first_row > end_row || end_row > kRows || end_column > kColumns;
}

// A cell's row has two bytes, and so lies within the grid whatever its value.
bool places_beyond_grid(const Record& cell) {
  const Number column = little_endian(cell.body, 2, 2);
  if (cell.type == kNumbersInARow) {
    const Number last_column_at = std::max<Number>(cell.body.size(), 2) - 2;
    return std::max(column, little_endian(cell.body, last_column_at, 2)) >= kColumns;
  }
  return std::ranges::find(kValueCells, cell.type) != kValueCells.end() && column >= kColumns;
}

// The globals come first in the stream, up to their own end.
std::vector<Number> sheet_starts(std::string_view stream) {
  std::vector<Number> starts;
  for (auto record = record_at(stream, 0); record && record->type != kEndOfSubstream;
       record = record_at(stream, record->end())) {
    if (record->type == kSheet) starts.push_back(little_endian(record->body, 0, 4));
  }
  return starts;
}

// `checked` marks where records were checked before: from there on, the walk is the same whichever
// sheet it began with.
bool sheet_reaches_beyond_grid(std::string_view stream, Number start, std::vector<bool>& checked) {
  for (auto record = record_at(stream, start); record && record->type != kEndOfSubstream;
       record = record_at(stream, record->end())) {
    if (checked[record->start]) return false;
    checked[record->start] = true;
    if (record->type == kDimensions ? claims_beyond_grid(record->body)
                                    : places_beyond_grid(*record)) {
      return true;
    }
  }
  return false;
}

// Releases the GIL for a long stream.
bool reaches_beyond_grid(std::string_view stream) {
  std::optional<py::gil_scoped_release> released;
  if (stream.size() > kBytesWorthReleasingGil) released.emplace();
  std::vector<bool> checked(stream.size());
  return std::ranges::any_of(sheet_starts(stream), [&](Number start) {
    return sheet_reaches_beyond_grid(stream, start, checked);
  });
}

}  // namespace

void require_cells_within_grid(const Text& path) {
  const std::optional<py::bytes> stream = read_workbook_stream(path);
  if (stream && reaches_beyond_grid(*stream)) raise(PyExc_ValueError, "单元格超出工作表范围");
}

}  // namespace ai
