import io
import os
import re
import stat
import sys
from concurrent.futures import ThreadPoolExecutor
from types import SimpleNamespace
from unittest import mock

import pymupdf
import pypdf
import pytest
from PIL import Image

from fakes.pdfs import text_pdf
from lib import ai

pytestmark = pytest.mark.usefixtures("clock", "temp_folder", "optimizer")

FACTS = "PDF文件基本信息:\n"
READABLE = "eleven long"


def blank_pdf(pages):
    return text_pdf(*[""] * pages)


def blocks(*bodies):
    return "\n\n".join(f"--- PDF第{n}页 ---\n{body}" for n, body in enumerate(bodies, 1))


@pytest.fixture
def multimodal(host_module):
    recognize = mock.Mock(return_value=(False, None, 0, None))
    service = SimpleNamespace(is_available=lambda: True, recognize_image_smart=recognize)
    host_module("lib.multimodal_ai", multimodal_service=service)
    return recognize


@pytest.fixture
def moonshot(host_module):
    recognize = mock.Mock(return_value=None)
    host_module("lib.api_manager", safe_moonshot_recognize=recognize)
    return recognize


def test_the_text_layer_of_five_pages_is_read_until_the_budget_is_met(
    reading_in_host, load, monkeypatch, log
):
    pages = ["a" * 60, "", "c", "d", "e", "f"]
    assert load("a.pdf", text_pdf(*pages)) == "a" * 60 + "\n\nc\n\nd\n\ne\n\n"
    assert "📖 PDF共 6 页，读取前 5 页" in log.at("info")

    extract_text = mock.Mock(return_value="x" * 60)
    monkeypatch.setattr(pypdf.PageObject, "extract_text", extract_text)
    assert load("a.pdf", text_pdf(*pages), max_chars=62) == "x" * 60 + "\n\n"
    assert load("a.pdf", text_pdf(*pages), max_chars=0) == ""
    assert extract_text.call_count == 2


def test_a_scant_text_layer_counts_as_a_scan(load, optimizer):
    optimizer.return_value = "seen", "OCR"
    assert load("a.pdf", text_pdf("x" * 51)) == "x" * 51 + "\n\n"
    assert load("a.pdf", text_pdf("x" * 50)) == blocks("seen")


def test_a_content_stream_that_ends_inside_a_comment_does_not_hang(load):
    with pymupdf.open(stream=text_pdf("x" * 60)) as document:
        (stream,) = document[0].get_contents()
        document.update_stream(stream, document.xref_stream(stream) + b"% no line end")
        assert load("a.pdf", document.tobytes()).startswith("x" * 60)


def test_three_pages_of_a_scan_are_read_one_picture_at_a_time(load, optimizer, temp_folder, log):
    outcomes = mock.Mock(side_effect=[(" one\n", "first"), RuntimeError("broken"), (None, "last")])
    seen = []

    def recognize(image_path, max_chars, **settings):
        with Image.open(image_path) as image:
            mode = stat.S_IMODE(os.stat(image_path).st_mode)
            seen.append((image.size, max_chars, len(os.listdir(temp_folder)), mode))
        return outcomes()

    optimizer.side_effect = recognize
    expected = blocks("one", "[处理页面时出错: broken]", "[无法识别文本内容]")
    assert load("a.pdf", blank_pdf(10)) == expected
    assert seen == [((900, 300), 1666, 1, 0o600)] * 3
    assert os.listdir(temp_folder) == []
    assert re.search(r"pdf_page_[0-9a-f]{8}\.png$", optimizer.call_args.kwargs["image_path"])
    assert "doubao_info" not in optimizer.call_args.kwargs
    assert "识别方式: PyMuPDF+first, " in log.at("info")[-1]


def test_an_outsized_page_is_rendered_smaller(load, optimizer):
    def recognize(image_path, **settings):
        with Image.open(image_path) as image:
            return f"{image.width * image.height // 10**6} megapixels", "OCR"

    optimizer.side_effect = recognize
    with pymupdf.open() as document:
        document.new_page(width=14000, height=13000)
        assert load("a.pdf", document.tobytes()) == blocks("32 megapixels")


def test_each_recogniser_is_asked_only_while_the_page_is_unread(
    load, optimizer, multimodal, moonshot, log
):
    optimizer.side_effect = [("x", "OCR"), (" \n\f", "OCR"), ImportError()]
    multimodal.side_effect = [(True, f" {READABLE} ", 0.0123, "P"), (True, " ten   long ", 0, "P")]
    moonshot.return_value = READABLE.upper()
    text = load("a.pdf", blank_pdf(3), api_key="sk-a", moonshot_key="sk-b")
    assert text == blocks("x", READABLE, READABLE.upper())
    moonshot.assert_called_once_with(multimodal.call_args.kwargs["image_path"], "sk-b", 1666)
    assert "PDF第2页使用多模态AI识别成功，成本: $0.0123" in log.at("info")
    assert "sk-" not in log.text


def test_failing_services_cost_only_their_own_attempt(load, multimodal, moonshot):
    multimodal.side_effect = [RuntimeError(), ImportError(), (True, READABLE, None, "P")]
    moonshot.side_effect = [RuntimeError(), READABLE]
    text = load("a.pdf", blank_pdf(3), api_key="sk-a")
    assert text == blocks("[无法识别文本内容]", READABLE, READABLE)


@pytest.mark.parametrize("settings", [{"is_local": True, "api_key": "sk-a"}, {"api_key": ""}])
def test_pages_stay_on_this_computer(settings, load, multimodal, moonshot):
    load("a.pdf", blank_pdf(1), moonshot_key="sk-b", **settings)
    assert not multimodal.called and not moonshot.called


def test_a_scan_without_one_read_page_gives_the_files_facts(load, optimizer, log):
    optimizer.side_effect = [(" ", "OCR"), RuntimeError()]
    text = load("Report.PDF", blank_pdf(2), max_chars=1)
    assert text.startswith(f"{FACTS}文件名: Report.pdf\n页数: 2\n大小: ")
    assert log.at("error")[-1] == "使用PyMuPDF处理PDF后所有页面都未能识别出文本"
    assert "识别完成" not in log.text


def test_the_last_resorts(load, monkeypatch, log):
    no_pages = io.BytesIO()
    pypdf.PdfWriter().write(no_pages)
    assert "\n页数: 0\n" in load("a.pdf", no_pages.getvalue())
    assert load("a.pdf", text_pdf("x" * 60, password="secret")).startswith("无法提取PDF内容：")
    scan = blank_pdf(1)
    monkeypatch.setitem(sys.modules, "pymupdf", None)
    assert load("a.pdf", scan).startswith(FACTS)
    assert log.at("warning")[-1].startswith("PyMuPDF库未安装")


@pytest.mark.parametrize(
    ("first_page", "message", "start"),
    [
        ("one", "Access Is Denied", blocks("one", "[无法识别文本内容]")),
        ("one", "out of memory", FACTS),
        ("", "Access Is Denied", FACTS),
    ],
)
def test_a_page_that_cannot_be_rendered(
    reading_in_host, first_page, message, start, load, optimizer, monkeypatch
):
    real_render = pymupdf.Page.get_pixmap
    documents = []

    def render(page, **options):
        documents.append(page.parent)
        if page.number == 2:
            raise RuntimeError(message)
        return real_render(page, **options)

    monkeypatch.setattr(pymupdf.Page, "get_pixmap", render)
    optimizer.side_effect = [(first_page, "OCR"), ("", "OCR")]
    assert load("a.pdf", blank_pdf(3)).startswith(start)
    assert documents[0].is_closed


def test_a_picture_that_cannot_be_deleted_does_not_fail_the_scan(load, optimizer, monkeypatch, log):
    optimizer.return_value = "seen", "OCR"
    monkeypatch.setattr(os, "remove", mock.Mock(side_effect=[PermissionError(), OSError("gone")]))
    assert load("a.pdf", blank_pdf(2), max_chars=25) == blocks("seen", "seen")[:25]
    refused, failed = log.at("warning")[-2:]
    assert refused.endswith(".png，可能被其他进程占用") and failed == "清理临时文件失败: gone"


def test_an_interrupted_scan_leaves_nothing_behind(load, optimizer, temp_folder):
    optimizer.side_effect = KeyboardInterrupt
    with pytest.raises(KeyboardInterrupt):
        load("a.pdf", blank_pdf(1))
    assert os.listdir(temp_folder) == []


def test_the_lock_covers_every_call_into_pymupdf_and_no_recogniser(
    reading_in_host, load, optimizer
):
    scan = blank_pdf(1)
    locked = {"pymupdf": set(), "recogniser": set()}
    optimizer.side_effect = lambda **_: locked["recogniser"].add(ai._PYMUPDF_LOCK.locked())

    def watch(frame, event, argument):
        if event == "call" and frame.f_globals.get("__name__", "").startswith("pymupdf"):
            locked["pymupdf"].add(ai._PYMUPDF_LOCK.locked())

    with ThreadPoolExecutor(initializer=sys.setprofile, initargs=[watch]) as pool:
        pool.submit(load, "a.pdf", scan).result()
    assert locked == {"pymupdf": {True}, "recogniser": {False}}
