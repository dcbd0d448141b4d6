import html.parser
import itertools
import struct
import tracemalloc
import zipfile
from pathlib import Path
from unittest import mock

import mobi
import pytest

from fakes.documents import FIXTURE_TEXT, FIXTURES, write_epub, write_zip
from fakes.host import run_host
from lib import ai

EPUB, MOBI = "EPUB本地提取", "MOBI/AZW3本地提取"
MEGABYTE = 1024 * 1024


@pytest.mark.parametrize(
    ("html", "expected"),
    [
        ("<H1>一</H1>\n<div><P>two  words</P></div>end", "一\n\ntwo  words\n\nend"),
        ("a<br>b<br/>c</br>d", "ab\nc\nd"),
        ("<tr><td>a</td><td>b</td></tr><ul><li>c<li>d</li></ul>e", "ab\ncd\ne"),
        ("<style>p {}</style>a<script>'</p>&amp;'</SCRIPT>b<script/>c", "abc"),
        ("&nbsp;a &amp; b < &#x4e2d;&copy &nbsp;", "a & b < 中©"),
        ("<?xml?><!DOCTYPE html>a<!-- b -->c<![CDATA[d]]>e", "ace"),
        ("kept<!-- never closed <p>lost</p>", "kept"),
        ("\ufeff<p>\udcff\0</p>", "\ufeff\udcff\0"),
        ("<html></html>", ""),
    ],
)
def test_html_becomes_the_text_that_is_written_in_it(html, expected):
    assert ai._strip_html_tags(html) == expected


def test_the_extractor_is_an_html_parser_that_keeps_its_pieces():
    extractor = ai._HTMLTextExtractor()
    assert isinstance(extractor, html.parser.HTMLParser)
    extractor.feed("<p> a </p><style>b</style>c")
    assert (extractor.parts, extractor._skip) == ([" a ", "\n", "c"], False)
    assert extractor.get_text() == "a \nc"


def test_chapters_are_chosen_and_ordered_by_their_names(tmp_path, log):
    chapters = ["Z.htm", "c10.xhtml", "c2.html"]
    others = ["a.HTML", "a.xml", "TOC.html", "naval/a.html", "stock.html"]
    members = {name: f"<p>{name}</p>" for name in others + chapters[::-1]}
    members |= {"d.html": "<p> </p>", "e.html": b"a\xff\r\nb"}
    path = write_zip(tmp_path / "a.epub", members)
    text = "Z.htm\n\nc10.xhtml\n\nc2.html\n\na\r\nb\n\n"
    assert ai.extract_epub_content(path) == (text, EPUB)
    assert ai.extract_epub_content(path, 9) == (text[:9], EPUB)
    # A negative limit shows where reading stopped.
    assert ai.extract_epub_content(path, -3) == ("Z.ht", EPUB)
    assert ai.extract_epub_content(write_epub(tmp_path / "blank.epub", " ")) == ("", "")
    assert not log.lines


def test_a_chapter_that_fails_is_left_out(tmp_path, log):
    members = {"a.html": "checksum", "b.html": "lost <![unknown[", "c.html": "kept"}
    path = Path(write_zip(tmp_path / "a.epub", members, zipfile.ZIP_STORED))
    path.write_bytes(path.read_bytes().replace(b"checksum", b"mismatch"))
    assert ai.extract_epub_content(str(path)) == ("kept\n\n", EPUB)
    assert not log.lines


@pytest.mark.parametrize(
    ("method", "claimed_size"),
    [(zipfile.ZIP_DEFLATED, None), (zipfile.ZIP_DEFLATED, 10), (zipfile.ZIP_BZIP2, 10)],
)
def test_a_huge_chapter_is_never_inflated(method, claimed_size, tmp_path):
    path = tmp_path / "a.epub"
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("a.html", bytes(64 * MEGABYTE + 1), method)
        archive.writestr("b.html", "kept")
        if claimed_size:
            archive.getinfo("a.html").file_size = claimed_size
    tracemalloc.start()
    try:
        assert ai.extract_epub_content(str(path)) == ("kept\n\n", EPUB)
        assert tracemalloc.get_traced_memory()[1] < 8 * MEGABYTE
    finally:
        tracemalloc.stop()


@pytest.mark.parametrize("name", ["sample.mobi", "sample.azw3"])
def test_kindle_books_are_unpacked_read_and_removed(name, temp_folder, log):
    text, method = ai.extract_mobi_content(str(FIXTURES / name))
    assert FIXTURE_TEXT in text and "<" not in text and method == MOBI
    assert not any(temp_folder.iterdir()) and not log.lines


@pytest.mark.parametrize(
    ("name", "content", "expected", "errors"),
    [
        ("book.html", b"<p>a\r\nb\r\xffcd</p>", ("a\nb\nc", MOBI), 0),
        ("book.html", b"<p> </p>", ("", ""), 0),
        ("book.001.pdf", b"%PDF-1.4 raw bytes", ("", ""), 0),
        ("book.epub", b"PK no archive", ("", ""), 1),
        ("book.html", b"<![unknown[", ("", ""), 1),
    ],
)
def test_what_the_unpacker_may_leave(
    reading_in_host, name, content, expected, errors, temp_folder, host_module, log
):
    (temp_folder / name).write_bytes(content)
    host_module("mobi", extract=lambda path: (str(temp_folder), str(temp_folder / name)))
    assert ai.extract_mobi_content(str(FIXTURES / "sample.mobi"), 5) == expected
    assert len(log.at("error")) == errors and not temp_folder.exists()


@pytest.mark.parametrize(
    ("kind", "line"), [("epub", "EPUB提取失败: "), ("mobi", "MOBI/AZW3提取失败: ")]
)
def test_a_file_that_is_no_book_is_an_error_and_leaves_nothing(
    kind, line, unreadable, temp_folder, log
):
    anothers = temp_folder / "mobiex_of_another_thread"
    anothers.mkdir()
    assert getattr(ai, f"extract_{kind}_content")(unreadable) == ("", "")
    assert log.at("error")[0].startswith(line)
    assert list(temp_folder.iterdir()) == [anothers]


def test_an_interrupt_leaves_no_unpacked_files(reading_in_host, temp_folder):
    unpacker = mobi.extract.__globals__
    interrupted = mock.patch.dict(unpacker, unpackBook=mock.Mock(side_effect=KeyboardInterrupt))
    with interrupted, pytest.raises(KeyboardInterrupt):
        ai.extract_mobi_content(str(FIXTURES / "sample.mobi"))
    assert not any(temp_folder.iterdir())


@pytest.mark.parametrize("records_before", [[], [b"an older header", b"BOUNDARY"]])
def test_endless_metadata_never_reaches_the_unpacker(records_before, tmp_path, host_module, log):
    book = (FIXTURES / "sample.mobi").read_bytes()
    header = bytearray(book[slice(*struct.unpack_from(">L4xL", book, 78))])
    # Four billion entries, of which the first has no length and so is read again and again.
    struct.pack_into(">3L", header, header.index(b"EXTH") + 8, 2**32 - 1, 100, 0)
    records = [*records_before, header]
    starts = itertools.accumulate(map(len, records_before), initial=78 + 8 * len(records))
    table = [struct.pack(">H", len(records)), *(struct.pack(">L4x", start) for start in starts)]
    (tmp_path / "a.mobi").write_bytes(b"".join([book[:76], *table, *records]))

    host_module("mobi", extract=mock.Mock(side_effect=MemoryError))
    assert ai.extract_mobi_content(str(tmp_path / "a.mobi")) == ("", "")
    assert log.at("error") == ["MOBI/AZW3提取失败: 文件头已损坏"]


def test_without_the_unpacker_the_user_is_told_to_install_it(host_module, log):
    host_module("mobi")
    assert ai.extract_mobi_content(str(FIXTURES / "sample.mobi")) == ("", "")
    assert log.at("error") == ["mobi 库未安装，无法解析 MOBI/AZW3 格式，请执行 pip install mobi"]


def test_an_unpacker_that_fails_to_import_counts_as_not_installed(tmp_path, monkeypatch):
    # Under -W error, the unpacker's import of a deprecated module raises.
    monkeypatch.setenv("PYTHONWARNINGS", "error")
    (tmp_path / "damaged.mobi").write_bytes((FIXTURES / "sample.mobi").read_bytes()[:200])
    program = """
        import logging, sys
        logging.basicConfig(stream=sys.stdout, format="%(message)s")
        from lib import ai
        print(ai.extract_mobi_content(sys.argv[1]))
    """
    host = run_host(program, tmp_path / "damaged.mobi")
    assert (host.stdout, host.stderr) == (
        "mobi 库未安装，无法解析 MOBI/AZW3 格式，请执行 pip install mobi\n('', '')\n",
        "",
    )
