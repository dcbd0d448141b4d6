import os
import stat
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from unittest import mock

import pytesseract
import pytest

from fakes.pictures import squeezed, write_picture
from lib import ai
from lib.ocr_optimizer import ocr_optimizer


@pytest.fixture(autouse=True)
def nothing_is_left_behind(temp_folder):
    yield
    assert not any(temp_folder.iterdir()) and not ai._PIL_LOCK.locked()


@pytest.fixture
def engine(monkeypatch):
    """Replaces Tesseract; its `side_effect` holds the readings of the image and of the copy."""
    monkeypatch.setattr(pytesseract, "image_to_string", mock.Mock())
    return pytesseract.image_to_string


def test_tesseract_reads_both_languages_from_several_threads(tmp_path):
    texts = ["采购合同\n甲方与乙方签订本协议", "Invoice number 2024", ""]
    paths = [write_picture(tmp_path / f"\udcff图{n}.png", text) for n, text in enumerate(texts)]
    with ThreadPoolExecutor(3) as pool:
        readings = list(pool.map(ai.recognize_image_with_basic_ocr, paths))
    assert list(map(squeezed, readings)) == list(map(squeezed, texts))


@pytest.mark.parametrize(
    ("original", "enhanced", "max_chars", "expected", "last_line"),
    [
        ("ab    ", " xyz\n", 5000, " xyz\n", "增强版OCR识别效果更好，内容长度: 5 字符"),
        ("甲乙丙", "\u3000xyz\f", 2, "甲乙", "原始OCR识别效果更好，内容长度: 3 字符"),
        ("abc", "", -1, "ab", "原始OCR识别效果更好，内容长度: 3 字符"),
        ("abc", "", 0, "", "原始OCR识别效果更好，内容长度: 3 字符"),
        ("\f", " \n", 5000, "", "OCR识别有限，内容长度: 2 字符\nOCR未提取到有效文本"),
    ],
)
def test_the_longer_reading_wins(
    reading_in_host, original, enhanced, max_chars, expected, last_line, image, engine, log
):
    engine.side_effect = [original, enhanced]
    assert ai.recognize_image_with_basic_ocr(image, max_chars) == expected
    assert log.text.endswith(last_line)


def test_the_copy_is_for_the_owner_alone_while_it_is_read(tmp_path, log):
    picture = write_picture(tmp_path / "a.png", "Invoice number 2024")
    modes = []

    def info(line, record=log.info):
        if line.startswith("图片预处理完成: "):
            modes.append(stat.S_IMODE(os.stat(line.rsplit(" -> ", 1)[1]).st_mode))
        record(line)

    log.info = info
    assert squeezed(ai.recognize_image_with_basic_ocr(picture)) == "Invoicenumber2024"
    assert modes == [0o600]


def test_a_file_that_is_no_image_is_not_deleted(image, log):
    Path(image).write_text("no image")
    assert ai.recognize_image_with_basic_ocr(image) == ""
    assert log.at("warning")[-1].startswith("OCR识别失败: ")
    assert Path(image).read_text() == "no image"


@pytest.mark.parametrize(
    ("owner", "name", "value", "line"),
    [
        (ai, "HAS_PYTESSERACT", False, "pytesseract 未安装，跳过基础OCR"),
        (pytesseract.pytesseract, "tesseract_cmd", "no-such-program", "OCR识别失败: no-such"),
        (
            pytesseract,
            "image_to_string",
            mock.Mock(side_effect=ImportError),
            "pytesseract 未安装，无法使用OCR",
        ),
    ],
)
def test_without_an_engine_there_is_no_text(
    reading_in_host, owner, name, value, line, image, log, monkeypatch
):
    monkeypatch.setattr(owner, name, value)
    assert ai.recognize_image_with_basic_ocr(image) == ""
    assert log.lines[-1][1].startswith(line)


def test_a_copy_that_cannot_be_deleted_keeps_the_result(reading_in_host, image, engine, log):
    engine.return_value = "text"
    with mock.patch.object(os, "remove", side_effect=PermissionError("in use")) as remove:
        assert ai.recognize_image_with_basic_ocr(image) == "text"
    assert log.at("warning") == ["清理临时文件失败: in use"]
    os.remove(*remove.call_args.args)


@pytest.mark.parametrize(
    ("method", "is_local", "label"),
    [
        ("tesseract", False, "Tesseract OCR"),
        ("llava", True, "LLaVA"),
        ("kimi", False, "Moonshot"),
        ("deepseek", False, "eyes"),
        ("kimi", True, "Tesseract OCR"),
    ],
)
def test_the_stand_in_optimizer_reaches_each_recogniser(
    reading_in_host, method, is_local, label, image, engine, server
):
    engine.return_value = "some text"
    server.script("some text")
    assert ocr_optimizer.recognize_image_with_priority(
        image_path=image,
        max_chars=4,
        api_key="key",
        is_local=is_local,
        image_recognition_method=method,
        online_model=None,
        api_base=server.api_base,
        model_name="eyes",
    ) == ("some", label)
