import io

import pytest
from PIL import Image

from lib import ai

FACTS = "图片信息:\n- 文件名: Photo.jpg\n- 尺寸: 80x60像素\n- 格式: JPEG\n- 颜色模式: RGB"


def jpeg():
    data = io.BytesIO()
    Image.new("RGB", (80, 60)).save(data, "JPEG")
    return data.getvalue()


@pytest.mark.parametrize(("moonshot_key", "key"), [(None, "sk-a"), ("", "sk-a"), ("sk-b", "sk-b")])
def test_the_optimizer_gets_the_settings_and_its_text_is_not_cut(
    moonshot_key, key, load, optimizer, tmp_path, log
):
    settings = {
        "max_chars": 500,
        "is_local": True,
        "image_recognition_method": "both",
        "online_model": "online",
        "api_base": "base",
        "model_name": "model",
        "doubao_info": {"a": 1},
    }
    optimizer.return_value = " " + "字" * 1500, "OCR"
    assert load("a.png", api_key="sk-a", moonshot_key=moonshot_key, **settings) == " " + "字" * 1500
    optimizer.assert_called_once_with(image_path=str(tmp_path / "a.png"), api_key=key, **settings)
    assert log.at("info")[-2] == f"📷 [识别内容全文]  {'字' * 999}...(截断)"
    assert "sk-" not in log.text


@pytest.mark.parametrize(
    ("outcome", "level", "line"),
    [
        (("\f", "OCR"), "warning", "⚠️ OCR优化器未能识别图片"),
        ((None, None), "warning", "⚠️ OCR优化器未能识别图片"),
        ("one value", "error", "❌ OCR优化器调用失败: "),
        (ImportError("broken"), "error", "❌ OCR优化器调用失败: broken"),
    ],
)
def test_an_unread_picture_is_described(outcome, level, line, load, optimizer, log):
    optimizer.side_effect = [outcome]
    assert load("Photo.JPG", jpeg()) == FACTS
    assert log.at(level)[0].startswith(line)


def test_without_an_optimizer(load, host_module, log):
    host_module("lib.ocr_optimizer")
    assert load("Photo.JPG", jpeg(), max_chars=10) == FACTS[:10]
    assert log.at("warning")[0].startswith("⚠️ OCR优化器导入失败: ")
    assert load("Photo.PNG", "no picture") == "这是一个图片文件: Photo.png"
    assert not ai._PIL_LOCK.locked()


def test_only_pillow_runs_under_the_lock(reading_in_host, load, optimizer, monkeypatch):
    locked = []
    optimizer.side_effect = lambda **_: locked.append(ai._PIL_LOCK.locked())
    monkeypatch.setattr(Image, "open", lambda _: locked.append(ai._PIL_LOCK.locked()))
    load("a.png")
    assert locked == [False, True]


def test_is_local_is_passed_on_and_shown_as_given(load, optimizer, log):
    load("a.png", is_local=None)
    assert optimizer.call_args.kwargs["is_local"] is None
    assert log.lines[0] == ("debug", "📄 load_document: a.png, local=None")
