// Rows of tables and sheets as lines of text.
#pragma once

#include "support/text.h"

namespace ai {

inline Text join_cells(const std::vector<Text>& cells) { return Text(" | ").join(cells); }

// The trimmed texts of a python-docx or python-pptx row, without its blank cells. Empty when all
// are blank.
inline Text table_row_line(py::handle row) {
  std::vector<Text> cells;
  for (const py::handle cell : row.attr("cells")) {
    const Text text = Text(cell.attr("text")).strip();
    if (!text.empty()) cells.push_back(text);
  }
  return join_cells(cells);
}

}  // namespace ai
