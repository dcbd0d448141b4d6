"""A real file of every supported type, whole and damaged, through the real libraries."""

import contextlib
import gc
import io
import os
import random
import shutil
import struct
import sys
import zipfile
from collections.abc import Callable
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import NamedTuple

import pytest
from PIL import Image

from fakes import documents
from fakes.documents import FIXTURE_TEXT, FIXTURES
from fakes.pdfs import scanned_pdf, text_pdf
from fakes.pictures import picture_of, squeezed
from lib import ai

TEXT = f"果园秋季销售报告 {FIXTURE_TEXT}"
PICTURED = "本合同由甲方和乙方共同签订"


class Format(NamedTuple):
    extension: str
    write: Callable[[Path], object]
    text: str  # What a whole file must yield.
    substitute: str  # How the text of an unreadable one starts.


def written(write):
    return lambda path: write(path, TEXT)


def holding(content):
    return lambda path: path.write_bytes(content())


def fixture(path):
    shutil.copyfile(FIXTURES / f"sample{path.suffix}", path)


def picture(path):
    Image.open(io.BytesIO(picture_of(PICTURED))).save(path, quality=95)


PLAIN = ["txt", "md", "rtf", "log", "ini", "csv", "json", "xml", "yaml", "yml"]
PICTURES = ["jpg", "jpeg", "png", "gif", "bmp", "tiff", "webp"]
VIDEOS = ["mp4", "avi", "mov", "mkv", "flv", "wmv", "webm", "m4v", "mpg", "mpeg"]
FORMATS = [
    Format("docx", written(documents.write_docx), TEXT, "【Office文件】"),
    Format("xlsx", written(documents.write_xlsx), TEXT, "XLSX文件处理建议"),
    Format("pptx", written(documents.write_pptx), TEXT, "PPTX文件处理建议"),
    Format("doc", fixture, FIXTURE_TEXT, "DOC文件处理建议"),
    Format("xls", written(documents.write_xls), TEXT, "XLS文件处理建议"),
    Format("ppt", fixture, FIXTURE_TEXT, "【PPT 文件识别失败】"),
    Format("epub", written(documents.write_epub), TEXT, "电子书文件: "),
    Format("mobi", fixture, FIXTURE_TEXT, "电子书文件: "),
    Format("azw3", fixture, FIXTURE_TEXT, "电子书文件: "),
    Format("pdf", holding(lambda: text_pdf(TEXT[:8], FIXTURE_TEXT)), TEXT, "无法提取PDF内容："),
    Format("pdf", holding(lambda: scanned_pdf(PICTURED)), PICTURED, "无法提取PDF内容："),
    Format("html", holding(f"<h1>{TEXT}</h1>".encode), TEXT, ""),
    *(Format(kind, holding(TEXT.encode), TEXT, "") for kind in PLAIN),
    *(Format(kind, picture, PICTURED, "这是一个图片文件: ") for kind in PICTURES),
    *(Format(kind, Path.touch, "需要安装ffmpeg", "视频文件: ") for kind in VIDEOS),
]


@pytest.mark.parametrize("form", FORMATS, ids=lambda form: form.extension)
def test_a_whole_file_yields_its_text(form, tmp_path):
    # On Linux, the name is no valid UTF-8.
    stem = os.fsdecode(b"caf\xe9") if sys.platform == "linux" else "café"
    form.write(tmp_path / f"whole.{form.extension}")
    file = (tmp_path / f"whole.{form.extension}").rename(tmp_path / f"{stem}.{form.extension}")
    (document,) = ai.load_document(str(file))
    assert document.page_content.startswith(f"文件名：{stem}\n\n")
    assert squeezed(form.text) in squeezed(document.page_content)


def with_encrypted_members(archive):
    """Marks each member of a ZIP archive as encrypted; leaves any other file as it is."""
    data = bytearray(archive)
    entry = -1
    while (entry := data.find(b"PK\1\2", entry + 1)) >= 0:
        data[entry + 8] |= 1
    return bytes(data)


@pytest.fixture(scope="module")
def bad_files(tmp_path_factory):
    """Maps each path to how its text must start: anyhow, where a part may still be readable."""
    folder = tmp_path_factory.mktemp("bad")
    noise = random.Random(1).randbytes(4096)
    locked_pdf = text_pdf(TEXT, password="secret")
    files = {}
    for number, form in enumerate(FORMATS):
        whole = folder / f"{number}.{form.extension}"
        form.write(whole)
        data = whole.read_bytes()
        scans_raw_bytes = form.extension in ("doc", "ppt")
        substitute = "" if scans_raw_bytes else form.substitute
        cases = {
            "empty": (b"", form.substitute),
            "noise": (noise, substitute),
            "truncated": (data[: len(data) // 2], ""),
            "misnamed": ((FIXTURES / "sample.doc").read_bytes(), substitute),
            "encrypted pdf": (locked_pdf, substitute),
        }
        if data.startswith(b"PK"):
            cases["encrypted"] = with_encrypted_members(data), substitute
        for damage, (content, start) in cases.items():
            file = folder / f"{number} {damage}.{form.extension}"
            file.write_bytes(content)
            files[file] = start
    return files


def open_files():
    """The paths that this process has open, where the system lists them."""
    paths = []
    for link in Path("/proc/self/fd").glob("*"):
        with contextlib.suppress(OSError):
            paths.append(link.readlink())
    return paths


@pytest.mark.parametrize("threads", [1, 8])
def test_bad_files_get_substitutes_and_leave_nothing_behind(
    threads, bad_files, server, temp_folder, clock, log
):
    server.script("")

    def load(file):
        (document,) = ai.load_document(str(file), api_key="sk-secret")
        assert file not in open_files()
        return document.page_content

    with ThreadPoolExecutor(threads) as pool:
        texts = dict(zip(bad_files, pool.map(load, bad_files), strict=True))
    unexpected = {
        file.name: text[:80]
        for file, text in texts.items()
        if not text.startswith(f"文件名：{file.stem}\n\n{bad_files[file]}")
    }
    assert unexpected == {}
    assert server.uploads and server.stored == {}
    assert os.listdir(temp_folder) == []
    assert "sk-secret" not in log.text


def with_damaged_member(file, name, old, new):
    with zipfile.ZipFile(file) as archive:
        members = {member: archive.read(member) for member in archive.namelist()}
    assert old in members[name]
    return documents.write_zip(file, {**members, name: members[name].replace(old, new, 1)})


def test_a_workbook_that_fails_half_way_is_closed_at_once(tmp_path):
    file = tmp_path / "a.xlsx"
    documents.write_xlsx(file, TEXT)
    gc.disable()
    try:
        ai.load_document(with_damaged_member(file, "xl/styles.xml", b"<fonts", b"<"))
        assert file not in open_files()
    finally:
        gc.enable()


def test_a_cell_that_spans_countless_columns_is_read_once(tmp_path):
    file = tmp_path / "a.docx"
    documents.write_docx(file, table=[[TEXT]])
    span = b'<w:tcPr><w:gridSpan w:val="99999"/>'
    (document,) = ai.load_document(
        with_damaged_member(file, "word/document.xml", b"<w:tcPr>", span)
    )
    assert document.page_content == f"文件名：a\n\n{TEXT}"


def circular_workbook():
    """A compound file whose workbook lies in a short sector that is its own successor."""
    none, end = -1, -2

    def entry(name, kind, child, first_sector):
        encoded = f"{name}\0".encode("utf-16-le")
        fields = encoded, len(encoded), kind, none, none, child, first_sector, 64
        return struct.pack("<64sHBx3i36x2i4x", *fields)

    header = bytes.fromhex("d0cf11e0a1b11ae1") + struct.pack(
        "<16x5H10x9i", 0x3E, 3, 0xFFFE, 9, 6, 1, 1, 0, 4096, 2, 1, end, 0, 0
    )
    successors = struct.pack("<3i", end, end, end)
    directory = entry("Root Entry", 5, 1, end) + entry("Workbook", 2, none, 0) + bytes(256)
    short_successors = struct.pack("<i", 0)
    sectors = header, successors, directory, short_successors
    return b"".join(sector.ljust(512, b"\xff") for sector in sectors)


@pytest.mark.parametrize("extension", ["xls", "xlsx"])
def test_a_workbook_whose_sectors_run_in_a_circle_does_not_hang(extension, load, log):
    assert load(f"a.{extension}", circular_workbook()).startswith(
        f"{extension.upper()}文件处理建议"
    )
    assert "扇区链已损坏" in log.text
