// Excel workbooks of both generations: the first rows of the first sheets, under their names.
#include "core/globals.h"
#include "extract/advice.h"
#include "extract/last_resort.h"
#include "extract/office_session.h"
#include "extract/sector_chain.h"
#include "extract/table_row.h"
#include "support/function.h"
#include "support/paths.h"
#include "support/threads.h"

namespace ai {
namespace {

constexpr Int kMaxSheets = 5;
constexpr Int kMaxRows = 50;

// How the readers that serve both generations differ between them.
struct Generation {
  bool stops_at_max_chars;
  FailureLine pandas_failure;
  FormatPattern<2> pandas_sheet_failure;
  FailureLine excel_failure;
  FailureLine excel_sheet_failure;
};

constexpr Generation kXlsx{.stops_at_max_chars = true,
                           .pandas_failure = "pandas处理XLSX失败: {}",
                           .pandas_sheet_failure = "pandas处理工作表 {} 失败: {}",
                           .excel_failure = "win32com处理XLSX失败: {}",
                           .excel_sheet_failure = "win32com处理工作表失败: {}"};

constexpr Generation kXls{.stops_at_max_chars = false,
                          .pandas_failure = "pandas处理XLS失败: {}",
                          .pandas_sheet_failure = "pandas处理XLS工作表 {} 失败: {}",
                          .excel_failure = "win32com处理XLS失败: {}",
                          .excel_sheet_failure = "win32com处理XLS工作表失败: {}"};

// In both, `sheet` is whatever the library knows a sheet by: a name, an index or an object.
using RenderSheet = std::function<std::optional<Text>(const py::object& sheet)>;
using ReportSheet = std::function<void(const py::object& sheet, const Error&)>;

ReportSheet logged_as(FormatPattern<2> line) {
  return [line](const py::object& sheet, const Error& error) { log::debug(line, sheet, error); };
}

// Renders the first of `sheets`, until there are `enough` characters. One that fails is left out.
Blocks read_sheets(const py::object& sheets, const RenderSheet& render, const ReportSheet& report,
                   std::optional<Int> enough = std::nullopt) {
  Blocks blocks;
  for (const py::object& sheet : first_elements(sheets, kMaxSheets)) {
    if (enough && blocks.characters() >= *enough) break;
    const auto block =
        attempt([&] { return render(sheet); }, [&](const Error& error) { report(sheet, error); });
    if (block) blocks.add(*block);
  }
  return blocks;
}

// Returns what `read` does, and then calls `workbook.close()`, or the method named so. A failure
// of that call does not matter.
Found closing(const py::object& workbook, const std::function<Found()>& read,
              const char* close = "close") {
  return finally(read, [&] { best_effort([&] { workbook.attr(close)(); }); });
}

Text heading(const py::object& name) { return fmt("工作表: {}\n", name); }

Text cell_text(py::handle value) { return value.is_none() ? Text() : Text::of(value); }

std::vector<Text> cell_texts(py::handle row) {
  std::vector<Text> cells;
  for (const py::handle value : row) cells.push_back(cell_text(value));
  return cells;
}

// Empty for a row of blank cells.
Text row_line(const std::vector<Text>& cells) {
  return std::ranges::all_of(cells, &Text::is_blank) ? Text() : join_cells(cells) + "\n";
}

// The XLS workbook of these bytes, whose sheets xlrd parses one by one when asked for them; a
// sheet let go with `unload_sheet` takes no more memory. Requires xlrd.
py::object open_xls(const py::bytes& contents) {
  if (!globals::kHasXlrd.is_set()) raise(PyExc_ImportError, "xlrd 未安装");
  require_finite_sector_chain(contents);
  const py::object xlrd = globals::kXlrd.get();
  // Given no bytes, xlrd would look for a file by its name.
  if (length(contents) == 0) raise(xlrd.attr("XLRDError"), "File size is 0 bytes");
  // What xlrd notices in a damaged file goes by default to the host's standard output.
  return xlrd.attr("open_workbook")("file_contents"_a = contents, "on_demand"_a = true,
                                    "logfile"_a = discarding_writer());
}

// Lets go of a sheet that `book` parsed on demand. xlrd reads the workbooks of Excel 4 and before
// whole, and could not parse a sheet of them again.
void unload_sheet(const py::object& book, const py::object& sheet) {
  if (truthy(book.attr("on_demand"))) book.attr("unload_sheet")(sheet);
}

// pandas' own reader of XLS files, over `book` that xlrd opened, in a pandas ExcelFile that
// `read_excel` takes. pandas' constructor of that reader warns at each call that the reader is
// deprecated, a notice for the host's own calls; so the reader is made without it, by what its
// base class does for a workbook that is already open. That leans on names that pandas keeps to
// itself: should they change, this throws, and xlrd reads the workbook alone.
py::object pandas_xls_file(const py::object& book) {
  const py::object reader_class = import_from("pandas.io.excel._xlrd", "XlrdReader");
  const py::object base = import_from("pandas.io.excel._base", "BaseExcelReader");
  const py::object reader = reader_class.attr("__new__")(reader_class);
  base.attr("__init__")(reader, book);
  if (!find_attribute(reader, "book").value_or(py::none()).is(book)) {
    raise(PyExc_TypeError, "pandas 的 XLS 读取器已改变");
  }
  const py::object excel_file = globals::kPandas.get().attr("ExcelFile");
  py::object workbook = excel_file.attr("__new__")(excel_file);
  workbook.attr("_reader") = reader;
  workbook.attr("engine") = "xlrd";
  workbook.attr("storage_options") = py::none();
  return workbook;
}

// The readers that pandas would choose for the other formats it tells by their first bytes.
// Named, since where pandas chooses it may warn, and it follows the host's options, which may
// name python-calamine: that library sizes a sheet by what the file claims, and when it cannot
// have that memory it ends the process.
constexpr std::array<std::pair<const char*, const char*>, 3> kPandasReaders = {{
    {"xlsx", "openpyxl"},
    {"ods", "odf"},
    {"xlsb", "pyxlsb"},
}};

// A workbook opened by pandas: the file for `read_excel`, and, for an XLS file, the xlrd
// workbook beneath it.
struct PandasWorkbook {
  py::object file;
  std::optional<py::object> xls;
};

// Opened with the reader that suits the file's content, whatever its name, as pandas would
// choose one. An XLS workbook is read whole; the others are read from `file`, which must stay open
// until the workbook is closed.
PandasWorkbook open_for_pandas(const py::object& file) {
  const py::object inspect = import_from("pandas.io.excel._base", "inspect_excel_format");
  const py::object found = inspect(file);
  const Text format = found.is_none() ? Text() : Text(found);
  if (format == "xls") {
    file.attr("seek")(0);
    const py::object book = open_xls(file.attr("read")());
    return {pandas_xls_file(book), book};
  }
  const auto* reader = std::ranges::find_if(
      kPandasReaders, [&](const auto& known) { return format == known.first; });
  if (reader == kPandasReaders.end()) {
    raise(PyExc_ValueError, fmt("无法识别的工作簿格式: {}", found));
  }
  return {globals::kPandas.get().attr("ExcelFile")(file, "engine"_a = reader->second), {}};
}

std::optional<Text> render_pandas_sheet(const PandasWorkbook& workbook, const py::object& name) {
  const py::object table = finally(
      [&]() -> py::object {
        return globals::kPandas.get().attr("read_excel")(workbook.file, "sheet_name"_a = name,
                                                         "nrows"_a = kMaxRows);
      },
      [&] {
        if (workbook.xls) unload_sheet(*workbook.xls, name);
      });
  if (truthy(table.attr("empty"))) return std::nullopt;
  // Not fillna(""), which warns about number columns and leaves "NaN" in date columns.
  const py::object cells =
      table.attr("astype")(py::type::of(Text())).attr("where")(table.attr("notna")(), "");
  // While it renders, pandas lets columns be as wide as their longest cells, in all threads.
  const LockGuard guard(globals::kPandasLock.get());
  return heading(name) + cells.attr("to_string")("index"_a = false, "max_rows"_a = kMaxRows);
}

template <const Generation& kGeneration>
Found pandas_text(const Text& path, Int max_chars) {
  return with(path::open_binary(path), [&](const py::object& file) {
    const PandasWorkbook workbook = open_for_pandas(file);
    return closing(workbook.file, [&] {
      const Blocks sheets = read_sheets(
          workbook.file.attr("sheet_names"), std::bind_front(render_pandas_sheet, workbook),
          logged_as(kGeneration.pandas_sheet_failure),
          kGeneration.stops_at_max_chars ? std::optional(max_chars) : std::nullopt);
      return sheets.found_by("pandas", max_chars);
    });
  });
}

const apart::Reading kPandasXlsxText{"pandas-xlsx", pandas_text<kXlsx>};
const apart::Reading kPandasXlsText{"pandas-xls", pandas_text<kXls>};

Found read_with_pandas(const Text& path, const Generation& generation, Int max_chars) {
  if (!globals::kHasPandas.is_set()) return std::nullopt;
  const auto& reading = &generation == &kXls ? kPandasXlsText : kPandasXlsxText;
  return try_method(generation.pandas_failure, [&] { return reading(path, max_chars); });
}

Text render_openpyxl_sheet(const py::object& workbook, const py::object& name) {
  const py::object rows =
      workbook[name].attr("iter_rows")("max_row"_a = kMaxRows, "values_only"_a = true);
  Text block = heading(name);
  for (const py::object& row : first_elements(rows, kMaxRows)) block += row_line(cell_texts(row));
  return block;
}

Found openpyxl_text(const Text& path, Int max_chars) {
  const auto read = [&](const py::object& file) {
    const py::object workbook = globals::kOpenpyxl.get().attr("load_workbook")(
        file, "read_only"_a = true, "data_only"_a = true);
    return closing(workbook, [&] {
      const Blocks sheets =
          read_sheets(workbook.attr("sheetnames"), std::bind_front(render_openpyxl_sheet, workbook),
                      logged_as("openpyxl处理工作表 {} 失败: {}"), max_chars);
      return sheets.found_by("openpyxl", max_chars);
    });
  };
  // Given the path, openpyxl leaves a damaged workbook open, which Windows then refuses to move.
  return with(path::open_binary(path), read);
}

const apart::Reading kOpenpyxlText{"openpyxl", openpyxl_text};

Found read_with_openpyxl(const Text& path, Int max_chars) {
  return try_method("openpyxl处理XLSX失败: {}", [&] { return kOpenpyxlText(path, max_chars); });
}

// A date is stored as a number of days. One that is no valid date stays a number.
Text xlrd_cell_text(const py::object& workbook, const py::object& sheet, Int row, Int column) {
  const py::object xlrd = globals::kXlrd.get();
  const py::object value = sheet.attr("cell_value")(row, column);
  if (!sheet.attr("cell_type")(row, column).equal(xlrd.attr("XL_CELL_DATE"))) {
    return cell_text(value);
  }
  return attempt(
      [&] {
        const auto date = elements(xlrd.attr("xldate_as_tuple")(value, workbook.attr("datemode")));
        return fmt("{}-{}-{}", date.at(0), date.at(1), date.at(2));
      },
      [&](const Error&) { return cell_text(value); });
}

// Lets the sheet go once it is rendered.
Text render_xlrd_sheet(const py::object& workbook, const py::object& index) {
  return finally(
      [&] {
        const py::object sheet = workbook.attr("sheet_by_index")(index);
        const Int rows = std::min(to_int(sheet.attr("nrows")), kMaxRows);
        const Int columns = to_int(sheet.attr("ncols"));
        Text block = heading(sheet.attr("name"));
        for (Int row = 0; row < rows; ++row) {
          std::vector<Text> cells;
          cells.reserve(static_cast<std::size_t>(columns));
          for (Int column = 0; column < columns; ++column) {
            cells.push_back(xlrd_cell_text(workbook, sheet, row, column));
          }
          block += row_line(cells);
        }
        return block;
      },
      [&] { unload_sheet(workbook, index); });
}

Found xlrd_text(const Text& path, Int max_chars) {
  // Read whole at once, so that the file is not kept open, nor mapped, while the sheets are read.
  const py::object workbook = open_xls(path::read_bytes(path));
  return closing(
      workbook,
      [&] {
        const py::object indices = import_from("builtins", "range")(workbook.attr("nsheets"));
        const Blocks sheets = read_sheets(indices, std::bind_front(render_xlrd_sheet, workbook),
                                          logged_as("xlrd处理工作表 {} 失败: {}"));
        return sheets.found_by("xlrd", max_chars);
      },
      "release_resources");
}

const apart::Reading kXlrdText{"xlrd", xlrd_text};

Found read_with_xlrd(const Text& path, Int max_chars) {
  if (!globals::kHasXlrd.is_set()) return std::nullopt;
  return try_method("xlrd处理XLS失败: {}", [&] { return kXlrdText(path, max_chars); });
}

// Whether the file's first bytes are an XLS workbook's (false) or a ZIP package's, as every XLSX
// workbook's are (true): nothing for others, or when they cannot be read. An XLS workbook is a
// compound file, or for Excel 4 and before a stream that begins with its first record.
std::optional<bool> is_zip_package(const Text& path) {
  constexpr std::string_view kZipSignature = "PK\x03\x04";
  constexpr std::string_view kCompoundFile = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1";
  constexpr std::array<std::string_view, 4> kFirstRecords{std::string_view("\x09\x00", 2),
                                                          "\x09\x02", "\x09\x04", "\x09\x08"};
  const auto first = best_effort([&] { return path::read_bytes(path, 8).cast<std::string>(); });
  if (!first) return std::nullopt;
  if (first->starts_with(kZipSignature)) return true;
  const auto begins = [&](std::string_view start) { return first->starts_with(start); };
  if (begins(kCompoundFile) || std::ranges::any_of(kFirstRecords, begins)) return false;
  return std::nullopt;
}

// After pandas, the reader that suits what the file holds, whatever its name says.
Found read_without_pandas(const Text& path, Int max_chars, bool is_named_xls) {
  return is_zip_package(path).value_or(!is_named_xls) ? read_with_openpyxl(path, max_chars)
                                                      : read_with_xlrd(path, max_chars);
}

// A range of several cells has a sequence of rows as its value; a single cell has its own.
bool is_grid(const py::object& value) {
  return py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value);
}

std::optional<Text> render_excel_sheet(const py::object& sheet) {
  const py::object range = sheet.attr("UsedRange");
  if (!truthy(range)) return std::nullopt;
  Text block = heading(sheet.attr("Name"));
  const py::object value = range.attr("Value");
  if (!truthy(value)) return block;
  if (!is_grid(value)) return block + cell_text(value) + "\n";
  for (const py::object& row : first_elements(value, kMaxRows)) {
    const Text line = join_cells(cell_texts(row));
    if (!line.is_blank()) block += line + "\n";
  }
  return block;
}

Found read_through_excel(const Text& path, const Generation& generation, Int max_chars) {
  const auto read_workbook = [&](const py::object& workbook) {
    return read_sheets(workbook.attr("Sheets"), render_excel_sheet,
                       [&](const py::object&, const Error& error) {
                         log::debug(generation.excel_sheet_failure, error);
                       });
  };
  const auto sheets =
      OfficeSession::read(OfficeProgram::Excel, path, read_workbook, generation.excel_failure);
  return sheets ? sheets->found_by("win32com", max_chars) : std::nullopt;
}

}  // namespace

Extraction extract_xlsx(const Text& path, const ExtractOptions& options) {
  if (auto found = read_with_pandas(path, kXlsx, options.max_chars)) return *found;
  if (auto found = read_without_pandas(path, options.max_chars, false)) return *found;
  if (auto found = read_through_excel(path, kXlsx, options.max_chars)) return *found;
  return advice::for_xlsx();
}

Extraction extract_xls(const Text& path, const ExtractOptions& options) {
  if (auto found = read_with_pandas(path, kXls, options.max_chars)) return *found;
  if (auto found = read_without_pandas(path, options.max_chars, true)) return *found;
  if (auto found = read_through_excel(path, kXls, options.max_chars)) return *found;
  if (auto found = placeholder_or_remote_text(path, "XLS", options)) return *found;
  return advice::for_xls();
}

}  // namespace ai
