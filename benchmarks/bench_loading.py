"""The loader against the bare library calls that it makes, and a huge text file against a small."""

import functools
import itertools
import tracemalloc

import docx
import pandas
import pptx
import pypdf

from fakes.documents import write_docx, write_pptx, write_xlsx
from fakes.pdfs import text_pdf
from harness import Figure, time_ratio
from lib import ai

LINE = "The orchard sold four hundred crates of apples this autumn."
MAX_CHARS = 5000
ROUNDS = 60


def enough_of(texts):
    text = ""
    for more in texts:
        text += more
        if len(text) >= MAX_CHARS:
            break
    return text


def bare_docx(path):
    return enough_of(paragraph.text for paragraph in docx.Document(path).paragraphs)


def bare_xlsx(path):
    with pandas.ExcelFile(path) as workbook:
        tables = (workbook.parse(name, nrows=50) for name in workbook.sheet_names[:5])
        return enough_of(
            table.astype(str).where(table.notna(), "").to_string(index=False) for table in tables
        )


def bare_pptx(path):
    slides = itertools.islice(pptx.Presentation(path).slides, 20)
    return enough_of(shape.text for slide in slides for shape in slide.shapes)


def bare_pdf(path):
    return enough_of(page.extract_text() for page in pypdf.PdfReader(path).pages[:5])


def library_figures(folder):
    rows = [[f"item {row}", row, row / 7] for row in range(500)]
    pdf = folder / "a.pdf"
    pdf.write_bytes(text_pdf(*["\n".join([LINE] * 10)] * 30))
    files = [
        ("DOCX", bare_docx, write_docx(folder / "a.docx", *[LINE] * 500)),
        ("XLSX", bare_xlsx, write_xlsx(folder / "a.xlsx", *[rows] * 5)),
        ("PPTX", bare_pptx, write_pptx(folder / "a.pptx", *[[LINE] * 3] * 30)),
        ("PDF", bare_pdf, str(pdf)),
    ]
    for kind, bare, path in files:
        ratio = time_ratio(loading(path), functools.partial(bare, path), ROUNDS)
        yield Figure(f"load_document, {kind}: time over the bare library calls", ratio, at_most=1.1)


def loading(path):
    return functools.partial(ai.load_document, str(path), MAX_CHARS)


def peak_memory(call):
    tracemalloc.start()
    call()
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    return peak


def text_figures(folder):
    small, huge = folder / "tiny.txt", folder / "huge.txt"
    small.write_text(LINE * 200)
    with huge.open("w") as file:
        while file.tell() < 2**30:
            file.write(LINE * 20_000)
    name = "load_document, 1 GB of text: {} over that of 12 KB"
    yield Figure(name.format("time"), time_ratio(loading(huge), loading(small), 500), at_most=1.1)
    memory = peak_memory(loading(huge)) / peak_memory(loading(small))
    yield Figure(name.format("peak memory"), memory, at_most=1.1)


def figures(folder):
    yield from library_figures(folder)
    yield from text_figures(folder)
