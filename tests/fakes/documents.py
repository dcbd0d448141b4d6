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


def write_xls_claiming(path, rows, *, end_row=None, last_text_at=None):
    """A sheet as `write_xls` writes it, whose records then claim other cells, as a damaged field
    does: its dimensions claim the rows up to `end_row` (the row after the last), and its last
    text cell lies at `last_text_at`, a row and a column. The format's grid has 65536 rows and 256
    columns."""
    stream = bytearray(_xls_workbook([rows]).get_biff_data())
    bodies = {}  # Where the body of the last record of each kind starts.
    at = 0
    while at < len(stream):
        kind, size = struct.unpack_from("<HH", stream, at)
        bodies[kind] = at + 4
        at += 4 + size
    if end_row is not None:
        struct.pack_into("<I", stream, bodies[0x0200] + 4, end_row)
    if last_text_at is not None:
        struct.pack_into("<HH", stream, bodies[0x00FD], *last_text_at)
    xlwt.CompoundDoc.XlsDoc().save(path, bytes(stream))
    return str(path)


def write_biff2_xls(path, rows):
    """A worksheet in the format of Excel 2.x, which xlrd reads and python-calamine does not. Its
    cells are texts and numbers; xlrd names it "Sheet 1"."""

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
