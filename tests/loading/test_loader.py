import builtins
import os
import sys
import time

import pytest

from fakes.host import within
from fakes.special_files import make_special_file, swap_in_a_pipe
from lib import ai


def refuse_to_open(monkeypatch, mode, error=None):
    real_open = builtins.open

    def refusing_open(file, asked="r", **options):
        if asked == mode:
            raise error or PermissionError("in use")
        return real_open(file, asked, **options)

    monkeypatch.setattr(builtins, "open", refusing_open)


def test_the_result_is_one_document_that_starts_with_the_stem(tmp_path):
    file = tmp_path / "My.Report.TXT"
    file.write_text("{body}")
    assert ai.load_document(str(file)) == [ai.Document(page_content="文件名：My.Report\n\n{body}")]


@pytest.mark.parametrize(
    ("name", "stem", "extension"),
    [
        ("a.tar.GZ", "a.tar", ".gz"),
        ("page.htm", "page", ".htm"),
        (".txt", ".txt", ""),
        ("draft.", "draft.", ""),
    ],
)
def test_an_unsupported_type_gives_nothing(name, stem, extension, tmp_path, log):
    file = tmp_path / name
    file.touch()
    assert ai.load_document(str(file)) == []
    reason = f"不支持的文件类型: {extension}"
    assert log.lines == [
        ("debug", f"📄 load_document: {name}, local=False"),
        (
            "info",
            f"文件识别失败 - 文件路径: {file}, 识别方式: 不支持的文件类型, 错误信息: {reason}",
        ),
        ("error", f"加载文件 {stem} 时出错: {reason}"),
        ("info", f"文件识别异常 - 文件路径: {file}, 识别方式: 异常处理, 错误信息: {reason}"),
    ]


def test_an_unreadable_path_gives_nothing(tmp_path, monkeypatch, log):
    folder = tmp_path / "folder.docx"
    folder.mkdir()
    for path in ["missing.txt", "nul\0.txt", str(folder)]:
        assert ai.load_document(path) == []
    refuse_to_open(monkeypatch, "rb")
    assert ai.load_document(__file__) == []
    reasons = [line.split(": ")[0] for line in log.at("error")]
    assert reasons == ["文件不存在", "文件不存在", "文件读取测试失败", "没有权限读取文件"]


@pytest.mark.parametrize(
    ("kind", "described"),
    [
        ("pipe", "命名管道"),
        ("socket", "套接字"),
        ("device", "字符设备"),
        ("swapped pipe", "命名管道"),
    ],
)
def test_a_special_file_is_not_opened(kind, described, tmp_path, monkeypatch, log):
    file = tmp_path / f"{kind}.txt"
    if kind == "swapped pipe":
        swap_in_a_pipe(monkeypatch, file)
    else:
        make_special_file(kind, file)
    assert within(60, ai.load_document, str(file)) == []
    assert log.at("error") == [f"不是普通文件，无法读取: {file}, 类型: {described}"]


@pytest.mark.parametrize(
    ("name", "content", "failure"),
    [
        ("a.png", b"no picture", "提取图片基本信息也失败: "),
        ("a.pdf", b"no document", "使用PyMuPDF处理PDF失败: "),
        ("a.pdf", b"", "使用PyMuPDF处理PDF失败: "),
    ],
)
def test_a_library_that_reads_the_open_file_names_the_path(
    name, content, failure, load, optimizer, tmp_path, log
):
    load(name, content)
    (line,) = [line for line in log.at("error") if line.startswith(failure)]
    assert repr(str(tmp_path / name)) in line
    assert "<_io." not in line and "/fd/" not in line


def test_a_file_that_is_locked_after_the_probe(reading_in_host, load, tmp_path, monkeypatch, log):
    (tmp_path / "a.txt").touch()
    refuse_to_open(monkeypatch, "r")
    assert ai.load_document(str(tmp_path / "a.txt")) == []
    assert load("a.html", max_chars=1) == "无法提取HTML内容: in use"
    assert log.at("error") == ["加载文件 a 时出错: in use", "处理HTML文件时出错: in use"]


def test_an_error_without_a_text_is_logged_by_its_type(reading_in_host, tmp_path, monkeypatch, log):
    (tmp_path / "a.txt").touch()
    refuse_to_open(monkeypatch, "r", MemoryError())
    assert ai.load_document(str(tmp_path / "a.txt")) == []
    assert log.at("error") == ["加载文件 a 时出错: MemoryError"]
    assert log.at("info")[-1].endswith("错误信息: MemoryError")


def test_an_interrupt_is_not_swallowed(load, optimizer):
    optimizer.side_effect = KeyboardInterrupt
    with pytest.raises(KeyboardInterrupt):
        load("a.png")


@pytest.mark.parametrize(
    ("content", "max_chars", "text"),
    [
        (b"", 10, ""),
        ("文😀字符".encode(), 3, "文😀字"),
        (b" a\r\nb\rc\r\nd", 7, " a\nb\nc\n"),
        (b"\xef\xbb\xbfa\xff\xfeb", 10, "\ufeffab"),
        (b"abc", 0, ""),
        (b"abc", -2, "abc"),
    ],
)
def test_plain_text_is_taken_as_it_stands(content, max_chars, text, load):
    assert load("a.txt", content, max_chars=max_chars) == text


# A host may pass sys.maxsize for "no limit"; reads go in pieces of 2**20 characters.
@pytest.mark.parametrize(
    ("length", "max_chars", "read"),
    [
        (5, 2**36, 5),
        (5, sys.maxsize, 5),
        (5, 2**100, 5),
        (2**21 + 9, 2**21 + 5, 2**21 + 5),
        (2**21 + 9, sys.maxsize, 2**21 + 9),
    ],
)
@pytest.mark.parametrize("extension", ["txt", "csv"])
def test_a_budget_beyond_the_file_reads_it_whole(extension, length, max_chars, read, load):
    assert load(f"a.{extension}", "文" * length, max_chars=max_chars) == "文" * read


@pytest.mark.parametrize(
    ("markup", "max_chars", "text"),
    [
        ("<p>a b  c   d    e</p>\r\n \n<b>\u3000f</b>&amp;\u2028g", 99, "a b\nc\nd\ne\nf&\ng"),
        ("<style>p {}</style><div><script>run()</script>seen<!-- no --></div>", 99, "seen"),
        ("<p>  abcdef</p>", 3, "abc"),
        ("<p>abcdef</p>", -2, "abcd"),
    ],
)
def test_html_gives_its_visible_phrases(markup, max_chars, text, load):
    assert load("a.html", markup, max_chars=max_chars) == text


def test_metadata(tmp_path):
    file = tmp_path / "Report.PDF"
    file.write_bytes(bytes(128))
    os.utime(file, (0, time.mktime((2024, 3, 5, 7, 8, 9, 0, 0, -1))))
    assert ai.get_file_metadata(str(file)).split("\n") == [
        "文件基本信息:",
        "文件名: Report.PDF",
        "大小: 0.12 KB",
        f"创建时间: {time.ctime(file.stat().st_ctime)}",
        "修改时间: Tue Mar  5 07:08:09 2024",
    ]
    assert ai.get_file_metadata(str(tmp_path / "missing.pdf")) == "文件: missing.pdf"
