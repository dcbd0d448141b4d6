/*
 * Walks the short-sector chain of a small workbook stream, in the tables that xlrd's container
 * reader has parsed, before anything follows that chain for real.
 */
#include "extract/sector_chain.h"

#include "core/globals.h"
#include "support/error.h"
#include "support/function.h"
#include "support/globals.h"

namespace ai {
namespace {

// `next` holds the successor of each sector. Any number outside it ends the chain.
bool runs_in_a_circle(const py::list& next, Int sector) {
  const Int sectors = length(next);
  // A chain without a circle visits a sector at most once. With 3 sectors, the fourth check must
  // find a number outside the list; a fourth number inside it proves a circle.
  for (Int visited = 0; visited <= sectors; ++visited) {
    if (sector < 0 || sector >= sectors) return false;
    sector = to_int(next[py::int_(sector)]);
  }
  return true;
}

}  // namespace

void require_finite_sector_chain(const py::bytes& contents) {
  if (!globals::kHasXlrd.is_set()) return;
  const py::object compdoc = import_module("xlrd.compdoc");
  const py::object signature = compdoc.attr("SIGNATURE");
  if (!truthy(contents.attr("startswith")(signature))) return;

  const py::object container = compdoc.attr("CompDoc")(contents, "logfile"_a = discarding_writer());
  for (const py::handle stream : container.attr("dirlist")) {
    // Streams below this size lie in short sectors, which SSAT links; for larger ones its numbers
    // would mean nothing.
    const bool is_small_workbook =
        Text(stream.attr("name")).lower().is_one_of({"workbook", "book"}) &&
        to_int(stream.attr("tot_size")) < to_int(container.attr("min_size_std_stream"));
    if (is_small_workbook &&
        runs_in_a_circle(container.attr("SSAT"), to_int(stream.attr("first_SID")))) {
      raise(PyExc_ValueError, "扇区链已损坏");
    }
  }
}

}  // namespace ai
