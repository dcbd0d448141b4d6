import os
import re
import stat
import tempfile
from pathlib import Path
from unittest import mock

import cv2
import numpy as np
import pytest
from PIL import Image, ImageEnhance

from lib import ai

pytestmark = pytest.mark.usefixtures("temp_folder")


def pixels(path):
    with Image.open(path) as image:
        return np.array(image)


def enhanced(path):
    with Image.open(path) as image:
        image = ImageEnhance.Contrast(image.convert("RGB")).enhance(1.5)
    return np.array(
        ImageEnhance.Brightness(ImageEnhance.Sharpness(image).enhance(1.2)).enhance(1.1)
    )


def test_the_copy_is_black_and_white(image, temp_folder, log):
    original = Path(image).read_bytes()
    copy = ai.preprocess_image_for_ocr(image)
    assert list(temp_folder.iterdir()) == [Path(copy)]
    assert re.fullmatch(r"enhanced_[0-9a-f]{8}\.png", Path(copy).name)
    assert stat.S_IMODE(os.stat(copy).st_mode) == 0o600
    assert pixels(copy).shape == (48, 64) and set(pixels(copy).flat) == {0, 255}
    assert Path(image).read_bytes() == original
    assert log.text == f"OpenCV高级预处理完成: {image}\n图片预处理完成: {image} -> {copy}"


@pytest.mark.parametrize("mode", ["RGB", "RGBA", "P", "CMYK"])
def test_without_opencv_the_copy_is_only_enhanced(mode, image, log, monkeypatch):
    monkeypatch.setattr(ai, "HAS_OPENCV", False)
    Image.fromarray(pixels(image)).convert(mode).save(image, "TIFF")
    copy = ai.preprocess_image_for_ocr(image)
    assert np.array_equal(pixels(copy), enhanced(image))
    assert stat.S_IMODE(os.stat(copy).st_mode) == 0o600
    assert log.text == f"图片预处理完成: {image} -> {copy}"


@pytest.mark.parametrize(
    ("function", "behaviour", "warnings"),
    [
        ("imread", {"return_value": None}, 0),
        ("adaptiveThreshold", {"side_effect": cv2.error}, 1),
        ("imwrite", {"return_value": False}, 1),
    ],
)
def test_when_opencv_fails_the_enhanced_copy_stays(
    reading_in_host, function, behaviour, warnings, image, log
):
    with mock.patch.object(cv2, function, **behaviour):
        copy = ai.preprocess_image_for_ocr(image)
    assert np.array_equal(pixels(copy), enhanced(image))
    assert log.at("info") == [f"图片预处理完成: {image} -> {copy}"]
    assert log.text.count("OpenCV处理失败，使用PIL结果: ") == warnings


def test_a_temporary_folder_whose_name_is_no_utf8(image, temp_folder, monkeypatch):
    (temp_folder / "\udcff").mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(temp_folder / "\udcff"))
    assert np.array_equal(pixels(ai.preprocess_image_for_ocr(image)), enhanced(image))


@pytest.mark.parametrize("size", [0, 100])
def test_a_damaged_image_is_given_back(size, image, temp_folder, log):
    os.truncate(image, size)
    assert ai.preprocess_image_for_ocr(image) == image
    assert log.text.startswith("图片预处理失败，使用原始图片: ")
    assert not any(temp_folder.iterdir()) and not ai._PIL_LOCK.locked()


def test_an_interrupt_leaves_no_copy(reading_in_host, image, temp_folder, monkeypatch):
    monkeypatch.setattr(cv2, "imread", mock.Mock(side_effect=KeyboardInterrupt))
    with pytest.raises(KeyboardInterrupt):
        ai.preprocess_image_for_ocr(image)
    assert not any(temp_folder.iterdir())
