"""A pipe given for an image: nothing waits for a writer, and each function fails as it fails for
a file that cannot be read."""

import os

import pytest

from fakes.host import within
from lib import ai


@pytest.fixture
def pipe(tmp_path):
    path = str(tmp_path / "图 a.png")
    os.mkfifo(path)
    return path


def refusal(path):
    return f"不是普通文件，无法读取: {path}, 类型: 命名管道"


@pytest.mark.parametrize(
    ("function", "result", "level", "line"),
    [
        (ai.recognize_image_with_basic_ocr, "", "error", "增强版OCR方法失败: {}"),
        (ai.recognize_image_with_llava, "", "error", "使用LLaVA模型识别图片失败: {}"),
        (ai.preprocess_image_for_ocr, "the path", "warning", "图片预处理失败，使用原始图片: {}"),
        (
            lambda path: ai._compress_image_in_subprocess(path, 1024, 75),
            b"",
            "warning",
            "⚠️ [子进程] 图片压缩异常: {}",
        ),
    ],
    ids=["basic OCR", "LLaVA", "preprocessing", "compression in a child"],
)
def test_a_function_that_logs_its_failures_logs_the_refusal(
    function, result, level, line, pipe, server, log
):
    assert within(60, function, pipe) == (pipe if result == "the path" else result)
    assert log.at("error") + log.at("warning") == [line.format(refusal(pipe))]
    assert log.lines[-1][0] == level
    assert not server.requests


@pytest.mark.parametrize(
    ("function", "lines"),
    [(ai.encode_image_to_base64, 0), (ai.compress_image_for_api, 1)],
)
def test_a_function_that_raises_for_an_unreadable_file_raises(function, lines, pipe, log):
    with pytest.raises(OSError) as raised:
        within(60, function, pipe)
    assert str(raised.value) == refusal(pipe)
    # Neither a compression in this process nor one in a child would be silent.
    assert log.lines == [("error", refusal(pipe))] * lines
