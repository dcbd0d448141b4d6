#include "extract/sector_chain.h"

#include "core/globals.h"
#include "support/error.h"
#include "support/globals.h"
#include "support/paths.h"

namespace ai {
namespace {

// `next` holds the successor of each sector. Any number outside it ends the chain.
bool runs_in_a_circle(const py::list& next, Int sector) {
  const Int sectors = length(next);
  for (Int visited = 0; visited <= sectors; ++visited) {
    if (sector < 0 || sector >= sectors) return false;
    sector = to_int(next[py::int_(sector)]);
  }
  return true;
}

// The compound file at `path` with its workbook's sector chain checked; nothing for a file of
// another format.
std::optional<py::object> open_container(const Text& path) {
  if (!globals::kHasXlrd.is_set()) return std::nullopt;
  const py::object compdoc = import_module("xlrd.compdoc");
  const py::object signature = compdoc.attr("SIGNATURE");
  if (!path::read_bytes(path, length(signature)).equal(signature)) return std::nullopt;

  py::object container = compdoc.attr("CompDoc")(path::read_bytes(path),
                                                 "logfile"_a = import_from("io", "StringIO")());
  for (const py::handle stream : container.attr("dirlist")) {
    const bool is_small_workbook =
        Text(stream.attr("name")).lower().is_one_of({"workbook", "book"}) &&
        to_int(stream.attr("tot_size")) < to_int(container.attr("min_size_std_stream"));
    if (is_small_workbook &&
        runs_in_a_circle(container.attr("SSAT"), to_int(stream.attr("first_SID")))) {
      raise(PyExc_ValueError, "扇区链已损坏");
    }
  }
  return container;
}

}  // namespace

void require_finite_sector_chain(const Text& path) { open_container(path); }

std::optional<py::bytes> read_workbook_stream(const Text& path) {
  const std::optional<py::object> container = open_container(path);
  if (!container) return std::nullopt;
  // In xlrd's order: Excel 97 and later name it so, Excel 5 "Book".
  for (const char* name : {"Workbook", "Book"}) {
    const py::object stream = container->attr("get_named_stream")(name);
    if (!stream.is_none()) return stream.cast<py::bytes>();
  }
  return std::nullopt;
}

}  // namespace ai
