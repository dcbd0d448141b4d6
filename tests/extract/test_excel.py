import contextlib
import datetime
import importlib.util
import json
import os
import shutil
import struct
import sys
import zipfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from unittest import mock

import pandas
import pytest
import xlrd

from fakes.documents import (
    write_biff2_xls,
    write_compound_file,
    write_xls,
    write_xls_claiming,
    write_xls_with_corner_cells,
    write_xlsx,
    write_zip,
    xls_stream,
)
from fakes.host import PACKAGES, run_host
from fakes.office import BROKEN, workbook
from lib import ai

FORMATS = {
    "xlsx": (write_xlsx, ai.extract_xlsx_content),
    "xls": (write_xls, ai.extract_xls_content),
}
READERS = [("xlsx", "pandas"), ("xlsx", "openpyxl"), ("xls", "pandas"), ("xls", "xlrd")]


@pytest.fixture
def read(tmp_path, monkeypatch):
    """Writes a workbook and returns the text that the library `method` finds in it."""

    def write_and_read(kind, method, *sheets, max_chars=5000):
        monkeypatch.setattr(ai, "HAS_PANDAS", method == "pandas")
        write, extract = FORMATS[kind]
        text, used = extract(write(tmp_path / f"a.{kind}", *sheets), max_chars)
        assert used == method
        return text

    return write_and_read


@pytest.mark.parametrize(("kind", "method"), READERS)
def test_fifty_rows_of_five_sheets_are_read(kind, method, read, log):
    rows = [[f"r{number}"] for number in range(1, 81)]
    shown = [f"r{number}" for number in range(1, 52 if method == "pandas" else 51)]
    blocks = read(kind, method, *[rows] * 7).split("\n\n")
    assert [block.split() for block in blocks] == [
        ["工作表:", f"S{n}", *shown] for n in range(1, 6)
    ]
    assert read(kind, method, rows, max_chars=6) == "工作表: S"
    assert not log.lines


@pytest.fixture
def threads_take_turns_often():
    """Threads hand over every few microseconds, so that loads in several threads overlap."""
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)
    yield
    sys.setswitchinterval(interval)


@pytest.mark.parametrize("kind", FORMATS)
def test_a_workbook_reads_the_same_beside_other_threads(kind, tmp_path, threads_take_turns_often):
    # Cells wider than pandas' default column width, at which a load beside another cut them.
    rows = [["name", "note"], *([f"row {n}", f"{n} " + "x" * 60] for n in range(5))]
    write, extract = FORMATS[kind]
    path = write(tmp_path / f"a.{kind}", rows)
    alone = extract(path)
    assert alone[1] == "pandas" and "x" * 60 in alone[0]

    texts, widths = [], []
    with ThreadPoolExecutor(8) as pool:
        for _ in range(20):
            # pandas' display options are the host's, to be neither changed nor relied on.
            pandas.reset_option("display.max_colwidth")
            texts += pool.map(lambda _: extract(path), range(8))
            widths.append(pandas.get_option("display.max_colwidth"))
    assert sum(text != alone for text in texts) == 0 and widths == [50] * 20


@pytest.mark.parametrize("kind", FORMATS)
@pytest.mark.filterwarnings("error::FutureWarning")
def test_pandas_leaves_missing_values_empty(kind, read):
    day = datetime.date(2023, 3, 15)
    rows = [["名称", "n", "day"], ["a", 1.5, day if kind == "xlsx" else (day, "D-M-YY")], ["b"]]
    lines = read(kind, "pandas", rows).splitlines()
    assert list(map(str.split, lines[1:])) == [rows[0], ["a", "1.5", "2023-03-15"], ["b"]]


@pytest.mark.parametrize(("kind", "method"), [("xlsx", "openpyxl"), ("xls", "xlrd")])
def test_sheets_that_are_empty_to_pandas_go_to_the_next_library(kind, method, tmp_path, log):
    write, extract = FORMATS[kind]
    path = write(tmp_path / f"a.{kind}", [["only", "labels"]], [])
    assert extract(path) == ("工作表: S1\nonly | labels\n\n\n工作表: S2\n", method)
    assert not log.lines


def test_openpyxl_keeps_empty_cells_but_no_blank_rows_and_no_formulas(read):
    rows = [[" a", None, 0], ["\u3000", None, " "], [1e-5, "=1+1", True]]
    assert read("xlsx", "openpyxl", rows) == "工作表: S1\n a |  | 0\n1e-05 |  | True\n"


def test_xlrd_writes_dates_as_dates(read):
    rows = [
        ["a", None, 3],
        ["\u3000"],
        [(45000.5, "D-M-YY"), (0.5, "h:mm"), (-1, "D-M-YY")],
        [True],
    ]
    assert read("xls", "xlrd", rows) == (
        "工作表: S1\na |  | 3.0\n2023-3-15 | 0-0-0 | -1.0\n1 |  | \n"
    )


ROWS = [["name", "n"], ["apples", 400]]


@pytest.mark.parametrize(("kind", "named"), [("xls", "xlsx"), ("xlsx", "xls")])
def test_a_workbook_is_read_by_its_content_whatever_its_name(kind, named, tmp_path, log):
    write, extract = FORMATS[kind]
    path = write(tmp_path / f"a.{kind}", ROWS)
    renamed = str(shutil.copy(path, tmp_path / f"b.{named}"))
    assert (
        FORMATS[named][1](renamed)
        == extract(path)
        == ("工作表: S1\n  name   n\napples 400", "pandas")
    )
    assert not log.lines


@pytest.mark.parametrize(
    ("write", "rows", "named", "expected"),
    [
        # pandas does not take Excel 2's first bytes for a workbook.
        (write_biff2_xls, ROWS, "b.xlsx", ("工作表: Sheet 1\nname | n\napples | 400.0\n", "xlrd")),
        # To pandas a sheet of one row is a heading over an empty table.
        (write_xlsx, [["only"]], "b.xls", ("工作表: S1\nonly\n", "openpyxl")),
    ],
)
def test_what_pandas_leaves_is_read_as_its_content_whatever_its_name(
    write, rows, named, expected, tmp_path
):
    renamed = shutil.copy(write(tmp_path / "a", rows), tmp_path / named)
    extract = FORMATS[renamed.suffix[1:]][1]
    assert extract(str(renamed)) == expected


@pytest.fixture
def calamine(monkeypatch):
    """python-calamine, in this process, as a host may have it installed."""
    spec = importlib.util.spec_from_file_location(
        "python_calamine", PACKAGES / "python_calamine.py"
    )
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    monkeypatch.setitem(sys.modules, "python_calamine", module)


@pytest.mark.parametrize(
    ("kind", "option", "method"),
    [
        ("xls", "io.excel.xls.reader", "pandas"),
        ("xlsx", "io.excel.xlsx.reader", "pandas"),
        # Where pyxlsb is missing, pandas would take python-calamine for this format.
        ("xlsb", None, "处理建议"),
    ],
)
def test_no_workbook_goes_to_python_calamine(kind, option, method, tmp_path, calamine, log):
    if kind == "xlsb":
        path = write_zip(tmp_path / "a.xlsx", {"xl/workbook.bin": b""})
        extract = ai.extract_xlsx_content
    else:
        write, extract = FORMATS[kind]
        path = write(tmp_path / f"a.{kind}", ROWS)
    with pandas.option_context(option, "calamine") if option else contextlib.nullcontext():
        assert extract(path)[1] == method
    assert "calamine" not in log.text


@pytest.mark.parametrize("warnings", ["default", "error"])
def test_no_workbook_warns_when_read(warnings, tmp_path, monkeypatch):
    monkeypatch.setenv("PYTHONWARNINGS", warnings)
    day = datetime.date(2023, 3, 15)
    xls = write_xls(tmp_path / "a.xls", [["名称", "n", "day"], ["a", 1.5, (day, "D-M-YY")], [True]])
    paths = [
        xls,
        write_xlsx(tmp_path / "a.xlsx", [["名称", "n", "day"], ["a", 1.5, day], [True]]),
        shutil.copy(xls, tmp_path / "b.xlsx"),
        write_biff2_xls(tmp_path / "old.xls", ROWS),
    ]
    program = """
        import sys
        from lib import ai
        for path in sys.argv[1:]:
            extract = ai.extract_xlsx_content if path.endswith("x") else ai.extract_xls_content
            print(extract(path)[1])
    """
    # With python-calamine installed, pandas would warn that it becomes the reader of XLSX.
    host = run_host(program, *paths, first_on_path=PACKAGES)
    assert (host.stdout, host.stderr) == ("pandas\npandas\npandas\nxlrd\n", "")


def test_the_host_still_hears_of_its_own_reads(tmp_path, monkeypatch):
    monkeypatch.setenv("PYTHONWARNINGS", "error")
    xls = write_xls(tmp_path / "a.xls", ROWS)
    xlsx = write_xlsx(tmp_path / "a.xlsx", ROWS)
    program = """
        import json, sys
        import pandas
        from lib import ai
        xls, xlsx = sys.argv[1:]
        texts = [ai.extract_xls_content(xls), ai.extract_xlsx_content(xlsx)]
        heard = []
        for path in (xls, xlsx):
            try:
                pandas.read_excel(path)
            except Warning as warning:
                heard.append(f"{type(warning).__name__}: {warning}")
        print(json.dumps([texts, heard, ai.HAS_CALAMINE]))
    """
    host = run_host(program, xls, xlsx, first_on_path=PACKAGES)
    texts, heard, has_calamine = json.loads(host.stdout)
    assert texts == [list(ai.extract_xls_content(xls)), list(ai.extract_xlsx_content(xlsx))]
    assert texts[0][1] == "pandas" and has_calamine
    assert [line.split(".")[0] for line in heard] == [
        "Pandas4Warning: The xlrd engine is deprecated and will be removed in a future version",
        "Pandas4Warning: The default engine for reading 'xlsx' files will change from 'openpyxl' "
        "to 'calamine' in a future version",
    ]


@pytest.mark.parametrize(
    ("target", "replacement"),
    [
        ("pandas.io.excel._xlrd.XlrdReader", None),
        # An initialiser that no longer takes a workbook that is already open.
        ("pandas.io.excel._base.BaseExcelReader.__init__", lambda self, *args, **options: None),
    ],
    ids=["without its xlrd reader", "with another initialiser"],
)
def test_xlrd_reads_alone_where_pandas_has_changed_its_xls_reader(
    reading_in_host, target, replacement, tmp_path, monkeypatch, log
):
    if replacement is None:
        monkeypatch.delattr(target)
    else:
        monkeypatch.setattr(target, replacement)
    path = write_xls(tmp_path / "a.xls", ROWS)
    assert ai.extract_xls_content(path) == ("工作表: S1\nname | n\napples | 400.0\n", "xlrd")
    (line,) = log.at("debug")
    assert line.startswith("pandas处理XLS失败: ")


def test_xlrd_reads_what_pandas_does_not_take_for_a_workbook(tmp_path, log):
    path = write_biff2_xls(tmp_path / "a.xls", ROWS)
    assert ai.extract_xls_content(path) == ("工作表: Sheet 1\nname | n\napples | 400.0\n", "xlrd")
    assert log.at("debug") == ["pandas处理XLS失败: 无法识别的工作簿格式: None"]


@pytest.mark.parametrize(
    ("method", "line"),
    [("pandas", "pandas处理XLS工作表 S1 失败: "), ("xlrd", "xlrd处理工作表 0 失败: ")],
)
def test_a_sheet_that_starts_past_the_end_of_the_workbook_is_left_out(
    method, line, tmp_path, monkeypatch, log
):
    monkeypatch.setattr(ai, "HAS_PANDAS", method == "pandas")
    path = Path(write_xls(tmp_path / "a.xls", "first", "second"))
    data = path.read_bytes()
    # The record that names sheet S1 says where it starts: far past the end of the workbook.
    at = data.index(struct.pack("<HH", 0x0085, 10), 512) + 4
    path.write_bytes(data[:at] + struct.pack("<I", 60000) + data[at + 4 :])
    text, used = ai.extract_xls_content(str(path))
    assert (used, [block.split()[1] for block in text.split("\n\n")]) == (method, ["S2"])
    (logged,) = log.at("debug")
    assert logged.startswith(line)


def test_without_xlrd_no_xls_is_read(tmp_path, monkeypatch, log):
    monkeypatch.setattr(ai, "HAS_XLRD", False)
    path = write_xls(tmp_path / "a.xls", ROWS)
    assert ai.extract_xls_content(path)[1] == "处理建议"
    assert log.lines == [("debug", "pandas处理XLS失败: xlrd 未安装")]


@pytest.mark.skipif(sys.platform == "win32", reason="measures memory through `resource`")
def test_crafted_and_corner_cell_workbooks_are_read_with_little_memory(tmp_path):
    def container(name, *streams, **layout):
        return write_compound_file(tmp_path / f"{name}.xls", streams, **layout)

    # Dimensions whose first row comes after their last, hidden behind an embedded chart.
    hiding = xls_stream(ROWS, first_row=3, end_row=2, chart_first=True)
    crafted = [
        container("chart", ("Workbook", hiding)),
        container("both names", ("WORKBOOK", hiding), ("Book", hiding)),
        container("twice", ("Workbook", hiding), ("Workbook", hiding)),
        container("unlinked", ("Book", hiding), unlinked=[("Workbook", hiding)]),
        container("small streams", ("Workbook", hiding), mini_stream_cutoff=64),
        write_xls_claiming(tmp_path / "rows.xls", ROWS, end_row=1 << 28),
    ]
    beyond_grid = write_xls_claiming(tmp_path / "cell.xls", ROWS, last_text_at=(0xFF00, 0xFF00))
    corners = write_xls_with_corner_cells(tmp_path / "corners.xls", 30)
    program = """
        import json, resource, sys
        from lib import ai
        print(json.dumps([ai.extract_xls_content(path, 10**6) for path in sys.argv[1:]]))
        print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)  # In KiB.
    """
    host = run_host(program, *crafted, beyond_grid, corners)
    assert host.returncode == 0, host.stderr
    results, peak = host.stdout.splitlines()
    # AddressSanitizer's own bookkeeping would count as well.
    if "libasan" not in os.environ.get("LD_PRELOAD", ""):
        assert int(peak) < 1 << 20
    *texts, (beyond_text, beyond_method), (corners_text, corners_method) = json.loads(results)

    plain = ai.extract_xls_content(write_xls(tmp_path / "plain.xls", ROWS))
    assert texts == [list(plain)] * len(crafted) and plain[1] == "pandas"
    # xlrd refuses a cell beyond the grid.
    assert (beyond_text.split(":")[0], beyond_method) == ("XLS文件处理建议", "处理建议")
    assert corners_method == "pandas" and corners_text.count("工作表: ") == 5


def test_a_sheet_that_fills_the_grid_to_its_edge_is_read_by_pandas(tmp_path, log):
    path = write_xls_claiming(tmp_path / "a.xls", ROWS, end_row=65536, last_text_at=(1, 255))
    text, used = ai.extract_xls_content(path, 10**6)
    assert used == "pandas" and text.split()[-2:] == ["400", "apples"]
    assert not log.lines


@pytest.mark.parametrize(("kind", "sheets_read"), [("xlsx", 1), ("xls", 3)])
def test_only_xlsx_stops_when_it_has_enough(reading_in_host, kind, sheets_read, read):
    with mock.patch.object(ai.pd, "read_excel", wraps=ai.pd.read_excel) as read_excel:
        read(kind, "pandas", "a" * 30, "b", "c", max_chars=30)
    assert read_excel.call_count == sheets_read


@pytest.mark.parametrize("method", ["pandas", "openpyxl"])
def test_a_damaged_sheet_is_left_out(method, tmp_path, log, monkeypatch):
    monkeypatch.setattr(ai, "HAS_PANDAS", method == "pandas")
    path = write_xlsx(tmp_path / "a.xlsx", "first", [["lost"], [12345]], "third")
    with zipfile.ZipFile(path) as archive:
        members = {name: archive.read(name) for name in archive.namelist()}
    write_zip(path, {name: data.replace(b">12345<", b">x<") for name, data in members.items()})

    text, used = ai.extract_xlsx_content(path)
    assert text.split() == ["工作表:", "S1", "title", "first", "工作表:", "S3", "title", "third"]
    assert used == method
    (line,) = log.at("debug")
    assert line.startswith(f"{method}处理工作表 S2 失败: ")


@pytest.mark.parametrize(
    ("method", "owner", "function", "line"),
    [
        ("pandas", ai.pd, "read_excel", "pandas处理XLS工作表 S2 失败: lost"),
        ("xlrd", xlrd.sheet.Sheet, "cell_value", "xlrd处理工作表 1 失败: lost"),
    ],
)
def test_a_failing_sheet_of_an_xls_is_named_and_left_out(
    reading_in_host, method, owner, function, line, read, log, monkeypatch
):
    original = getattr(owner, function)

    def fail_on_the_second_sheet(*args, **options):
        if "S2" in (options.get("sheet_name"), getattr(args[0], "name", None)):
            raise ValueError("lost")
        return original(*args, **options)

    monkeypatch.setattr(owner, function, fail_on_the_second_sheet)
    text = read("xls", method, [["a"], ["b"]], [["c"], ["d"]], [["e"], ["f"]])
    assert [block.split()[1] for block in text.split("\n\n")] == ["S1", "S3"]
    assert log.at("debug") == [line]


@pytest.mark.parametrize(
    ("kind", "line"),
    [("xlsx", "win32com处理工作表失败: broken"), ("xls", "win32com处理XLS工作表失败: broken")],
)
def test_excel_reads_what_the_libraries_cannot(kind, line, office, unreadable, log):
    column = tuple((None if number == 2 else f"r{number}",) for number in range(1, 81))
    office.content = workbook((("a", None, 3.0), (None, None, None)), BROKEN, 3.5, 0.0, column, "6")
    blocks = [
        "工作表: S1\na |  | 3.0\n |  | \n",
        "工作表: S3\n3.5\n",
        "工作表: S4\n",
        "工作表: S5\n" + "".join(f"r{number}\n" for number in range(1, 51) if number != 2),
    ]
    extract = FORMATS[kind][1]
    assert extract(unreadable) == ("\n\n".join(blocks), "win32com")
    assert log.lines[-1] == ("debug", line)
    assert extract(unreadable, 0) == ("", "win32com")

    office.content = workbook("no used range")
    office.content["Sheets"].members[0].UsedRange = None
    assert extract(unreadable)[1] == "处理建议"
