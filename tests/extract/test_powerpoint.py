import os
import re

import pptx.chart.data
import pptx.enum.chart
import pytest

from fakes.documents import FIXTURE_TEXT, FIXTURES, write_pptx
from fakes.office import BROKEN, Node, presentation
from lib import ai

MEGABYTE = 1024 * 1024
SCANNING = "📝 尝试使用文本提取方法识别 PPT 内容"


def slide_numbers(text):
    return list(map(int, re.findall(r"幻灯片 (\d+):", text)))


def test_texts_and_tables_stand_under_their_slides_number(tmp_path, log):
    table = [["A", "", " B "], ["", " ", ""]]
    path = write_pptx(tmp_path / "a.pptx", [" 标题\n副题 ", table, "end"], " ", "third")
    text = "幻灯片 1:\n标题\n副题\nA | B\nend\n\n幻灯片 3:\nthird"
    assert ai.extract_pptx_content(path) == (text, "python-pptx")
    assert ai.extract_pptx_content(path, 10) == (text[:10], "python-pptx")
    opening = "📊 PPTX 共 3 页 (0MB)，准备提取前 3 页"
    done = "✅ python-pptx 成功提取 PPTX 内容，共 {} 页"
    assert log.at("info") == [opening, done.format(2), opening, done.format(1)]


def test_a_chart_does_not_cost_the_presentation_its_text(tmp_path):
    path = write_pptx(tmp_path / "a.pptx", "Sales")
    deck, data = pptx.Presentation(path), pptx.chart.data.CategoryChartData()
    data.categories = ["spring"]
    data.add_series("apples", [1])
    deck.slides[0].shapes.add_chart(pptx.enum.chart.XL_CHART_TYPE.PIE, 0, 0, 9, 9, data)
    deck.save(path)
    assert ai.extract_pptx_content(path) == ("幻灯片 1:\nSales", "python-pptx")


@pytest.mark.parametrize(("size", "last"), [(100 * MEGABYTE, 20), (100 * MEGABYTE + 1, 10)])
def test_fewer_slides_are_read_of_a_large_file(
    reading_in_host, size, last, tmp_path, log, monkeypatch
):
    path = write_pptx(tmp_path / "a.pptx", "", *["text"] * 21)
    monkeypatch.setattr(os.path, "getsize", lambda path: size)
    assert slide_numbers(ai.extract_pptx_content(path)[0]) == list(range(2, last + 1))
    assert log.at("info")[0] == f"📊 PPTX 共 22 页 (100MB)，准备提取前 {last} 页"


@pytest.mark.parametrize("kind", ["pptx", "ppt"])
def test_powerpoint_reads_twenty_slides_and_drops_one_that_fails(kind, office, unreadable, log):
    picture, failing = Node(), Node(TextFrame=Node(HasText=BROKEN))
    first = ["Title", picture, "", " ", " body "]
    office.content = presentation(first, ["lost", failing], [picture], *[["text"]] * 22)
    text, method = getattr(ai, f"extract_{kind}_content")(unreadable)
    assert text.startswith("幻灯片 1:\nTitle\nbody\n\n幻灯片 4:\ntext\n\n") and method == "win32com"
    assert slide_numbers(text) == [1, *range(4, 21)]
    assert log.lines[1:] == [
        ("debug", "提取幻灯片 2 失败: broken"),
        ("info", f"✅ win32com 成功提取 {kind.upper()} 内容，共 18 页"),
    ]


def test_an_unreadable_text_frame_fails_the_slide_only_in_a_ppt(office, unreadable):
    office.content = presentation(["one", Node(TextFrame=BROKEN)], ["two"])
    assert slide_numbers(ai.extract_pptx_content(unreadable)[0]) == [1, 2]
    assert slide_numbers(ai.extract_ppt_content(unreadable)[0]) == [2]


def test_a_ppt_in_which_powerpoint_finds_nothing_is_scanned(office, log):
    office.content = presentation([Node()])
    text, method = ai.extract_ppt_content(str(FIXTURES / "sample.ppt"))
    assert FIXTURE_TEXT in text and method == "文本提取(utf-16le)"
    assert log.lines == [
        ("info", "📊 PPT 共 1 页，准备提取前 1 页"),
        ("warning", "⚠️  win32com 未能提取到有效内容"),
        ("info", SCANNING),
        ("info", f"✅ 文本提取成功，提取了 {text.count('\n\n') + 1} 个文本片段"),
    ]


@pytest.mark.skipif(os.sep == "\\", reason="makes files whose names hold a backslash")
@pytest.mark.parametrize("path", ["C:\\dir\\报告.ppt", "dir\\报告.ppt", "C:报告.ppt"])
def test_a_ppt_is_named_by_its_base_name(path, tmp_path, monkeypatch, log):
    monkeypatch.chdir(tmp_path)
    with open(path, "wb") as file:
        file.write(b"\1" * 1280)
    placeholder = ai.extract_ppt_content(path, 10, "", True)[0]
    assert placeholder.startswith("这是一个 PPT 文件: 报告.ppt\n")
    assert "📝 本地模型跳过 PPT 文件内容提取: 报告.ppt" in log.at("info")
    assert ai.extract_ppt_content(path)[0].startswith("【PPT 文件识别失败】\n\n文件: 报告.ppt\n")
