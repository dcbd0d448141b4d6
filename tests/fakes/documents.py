"""Small real documents. Each `write_*` takes a Path, and returns it as a str."""

import struct
import zipfile
from pathlib import Path

import docx
import openpyxl
import pptx
import xlwt
import xlwt.CompoundDoc

# sample.doc, sample.ppt, sample.mobi and sample.azw3, in formats that no Python package writes.
FIXTURES = Path(__file__).parent.parent / "fixtures"
# In each of them. sample.doc has it as its title too: the raw scan settles for UTF-8 before it
# comes to the body, which is UTF-16.
FIXTURE_TEXT = "The orchard sold four hundred crates of apples this autumn"


def write_docx(path, *paragraphs, table=()):
    document = docx.Document()
    for paragraph in paragraphs:
        document.add_paragraph(paragraph)
    if table:
        _fill(document.add_table(len(table), len(table[0])), table)
    document.save(path)
    return str(path)


def write_xlsx(path, *sheets):
    """A sheet is a list of rows, or a text to stand under a title. They are named S1, S2..."""
    workbook = openpyxl.Workbook(write_only=True)
    for name, rows in _named(sheets):
        sheet = workbook.create_sheet(name)
        for row in rows:
            sheet.append(row)
    workbook.save(path)
    return str(path)


def write_xls(path, *sheets):
    """As `write_xlsx`. A cell may also be a pair of a value and its number format."""
    _xls_workbook(sheets).save(path)
    return str(path)


def write_xls_claiming(path, rows, **claims):
    """A sheet as `write_xls` writes it, whose records claim other cells: see `xls_stream`."""
    xlwt.CompoundDoc.XlsDoc().save(path, xls_stream(rows, **claims))
    return str(path)


def xls_stream(rows, *, first_row=None, end_row=None, last_text_at=None, chart_first=False):
    """The workbook stream of a sheet as `write_xls` writes it, whose records then claim other
    cells, as a damaged field does: its dimensions claim the rows from `first_row` up to
    `end_row` (the row after the last), and its last text cell lies at `last_text_at`, a row and
    a column. The format's grid has 65536 rows and 256 columns. With `chart_first`, the sheet
    begins with an embedded chart, a BOF and an EOF of its own."""
    stream = bytearray(_xls_workbook([rows]).get_biff_data())
    bodies = {}  # Where the body of the last record of each kind starts.
    at = 0
    while at < len(stream):
        kind, size = struct.unpack_from("<HH", stream, at)
        bodies[kind] = at + 4
        at += 4 + size
    if first_row is not None:
        struct.pack_into("<I", stream, bodies[0x0200], first_row)
    if end_row is not None:
        struct.pack_into("<I", stream, bodies[0x0200] + 4, end_row)
    if last_text_at is not None:
        struct.pack_into("<HH", stream, bodies[0x00FD], *last_text_at)
    if chart_first:
        # The sheet's BOF is the last; the list of sheets points at it, and so stays right.
        at = bodies[0x0809] + 16
        chart = struct.pack("<HHHHHHII", 0x0809, 16, 0x0600, 0x0020, 0, 0, 0, 0)
        stream[at:at] = chart + struct.pack("<HH", 0x000A, 0)
    return bytes(stream)


def write_compound_file(path, streams, *, unlinked=(), mini_stream_cutoff=4096):
    """An OLE2 compound file with `streams`, pairs of a name and its bytes, linked from the root in
    their order, and the entries `unlinked`, which no link reaches. Each stream fills sectors of
    its own, with zeros after it up to `mini_stream_cutoff`, below which a stream would be looked
    for in the mini stream, which this file has not. All must fit in 60 KiB."""
    entries = [
        (name, data.ljust(mini_stream_cutoff, b"\0")) for name, data in [*streams, *unlinked]
    ]
    directory_size = -(-(len(entries) + 1) // 4) * _SECTOR  # Four entries to a sector.
    # Sector 0 holds the table of the sectors that follow: where each chain goes on.
    table, starts = [_TABLE_SECTOR], []
    for size in [directory_size, *(len(data) for _, data in entries)]:
        starts.append(len(table))
        table += [*range(len(table) + 1, len(table) - (-size // _SECTOR)), _END_OF_CHAIN]
    assert len(table) <= 128, "one sector of the table holds 128 sectors"

    directory = _compound_entry("Root Entry", 5, child=1 if streams else -1)
    for number, ((name, data), start) in enumerate(zip(entries, starts[1:], strict=True), 1):
        right = number + 1 if number < len(streams) else -1
        directory += _compound_entry(name, 2, start, len(data), right=right)
    header = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(16)
    # Version 3, little-endian, sectors of 2**9 bytes and mini sectors of 2**6; one sector of the
    # table, the directory's first sector, the cutoff, and no mini stream nor further tables.
    header += struct.pack("<5H10x", 0x3E, 3, 0xFFFE, 9, 6)
    header += struct.pack("<II", 1, starts[0])
    header += struct.pack("<4xIIIII", mini_stream_cutoff, _END_OF_CHAIN, 0, _END_OF_CHAIN, 0)
    header += struct.pack("<109I", 0, *[_FREE] * 108)
    parts = [header, struct.pack("<128I", *table, *[_FREE] * (128 - len(table)))]
    for data in [directory, *(data for _, data in entries)]:
        parts.append(data.ljust(-(-len(data) // _SECTOR) * _SECTOR, b"\0"))
    Path(path).write_bytes(b"".join(parts))
    return str(path)


def write_xls_with_corner_cells(path, sheets):
    """`sheets` sheets, each with texts at A1 and A2 and at IV65536, the last cell of the format's
    grid: a reader that keeps a sheet as a grid keeps 16 million cells of it."""
    workbook = xlwt.Workbook()
    for number in range(1, sheets + 1):
        sheet = workbook.add_sheet(f"S{number}")
        for row, text in [(0, "name"), (1, "first"), (65535, "last")]:
            sheet.write(row, 255 if row == 65535 else 0, text)
    workbook.save(path)
    return str(path)


def write_biff2_xls(path, rows):
    """A worksheet in the format of Excel 2.x, whose first bytes pandas does not take for a
    workbook, while xlrd reads it. Its cells are texts and numbers; xlrd names it "Sheet 1"."""

    def record(kind, data=b""):
        return struct.pack("<HH", kind, len(data)) + data

    def cell(y, x, value):
        start = struct.pack("<HH3x", y, x)  # Three bytes of format, the defaults.
        if isinstance(value, str):
            text = value.encode("cp1252")
            return record(0x0004, start + struct.pack("<B", len(text)) + text)
        return record(0x0003, start + struct.pack("<d", value))

    cells = [cell(y, x, value) for y, row in enumerate(rows) for x, value in enumerate(row)]
    # The beginning of a worksheet and its code page; after the cells, the end.
    start = record(0x0009, struct.pack("<HH", 2, 0x0010)) + record(0x0042, struct.pack("<H", 1252))
    Path(path).write_bytes(b"".join([start, *cells, record(0x000A)]))
    return str(path)


def write_pptx(path, *slides):
    """A slide is a text, or a list of shapes: texts, and tables as lists of rows."""
    presentation = pptx.Presentation()
    box = (0, 0, presentation.slide_width, presentation.slide_height)
    for slide in slides:
        shapes = presentation.slides.add_slide(presentation.slide_layouts[6]).shapes
        for shape in [slide] if isinstance(slide, str) else slide:
            if isinstance(shape, str):
                shapes.add_textbox(*box).text = shape
            else:
                _fill(shapes.add_table(len(shape), len(shape[0]), *box).table, shape)
    presentation.save(path)
    return str(path)


def write_epub(path, *chapters):
    pages = {
        f"OEBPS/chapter{number}.xhtml": f"<html><body><p>{text}</p></body></html>"
        for number, text in enumerate(chapters, 1)
    }
    return write_zip(path, {"mimetype": "application/epub+zip", **pages})


def write_zip(path, members, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", method) as archive:
        for name, content in members.items():
            archive.writestr(name, content)
    return str(path)


_SECTOR = 512
_TABLE_SECTOR, _END_OF_CHAIN, _FREE = 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF


def _compound_entry(name, kind, start=_END_OF_CHAIN, size=0, right=-1, child=-1):
    """An entry of a compound file's directory, black, without a left sibling."""
    encoded = (name + "\0").encode("utf-16-le")
    return struct.pack(
        "<64sHBBiii36xIQ", encoded, len(encoded), kind, 1, -1, right, child, start, size
    )


def _xls_workbook(sheets):
    workbook = xlwt.Workbook()
    for name, rows in _named(sheets):
        sheet = workbook.add_sheet(name)
        for y, row in enumerate(rows):
            for x, cell in enumerate(row):
                value, form = cell if isinstance(cell, tuple) else (cell, None)
                sheet.write(y, x, value, xlwt.easyxf(num_format_str=form))
    return workbook


def _named(sheets):
    for number, sheet in enumerate(sheets, 1):
        yield f"S{number}", [["title"], [sheet]] if isinstance(sheet, str) else sheet


def _fill(table, rows):
    for y, row in enumerate(rows):
        for x, text in enumerate(row):
            table.cell(y, x).text = text
