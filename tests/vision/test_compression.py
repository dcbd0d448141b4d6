import errno
import io
import os
import subprocess
import sys
import threading
from pathlib import Path
from unittest import mock

import pytest
from PIL import Image

from fakes.host import run_host
from lib import ai

WHITE, RED, GREY = (255, 255, 255), (255, 0, 0), (90, 90, 90)


def sentinel():
    return Path(ai._PIL_CRASH_SENTINEL_DIR, ".pil_compress_active")


@pytest.fixture
def compress(tmp_path, log):
    """Compresses an image both ways, which must agree, and returns the result as an image."""

    def both_ways(source, name="a.png", **save_options):
        path = str(tmp_path / name)
        source.save(path, **save_options)
        jpeg = ai.compress_image_for_api(path)
        assert ai._compress_image_in_subprocess(path, 1024, 75) == jpeg
        assert not log.at("warning")
        return Image.open(io.BytesIO(jpeg), formats=["JPEG"])

    return both_ways


@pytest.mark.parametrize(
    ("size", "expected"),
    [
        ((1024, 768), (1024, 768)),
        ((3000, 2000), (1024, 682)),
        ((200, 3000), (68, 1024)),
        ((1122, 800), (1023, 730)),
    ],
)
def test_only_large_images_shrink(size, expected, compress):
    assert compress(Image.effect_noise(size, 40), "a.bmp").size == expected


@pytest.mark.parametrize(
    ("mode", "colour", "name", "options", "expected"),
    [
        ("RGBA", (255, 0, 0, 0), "a.png", {}, WHITE),
        ("RGBA", (255, 0, 0, 128), "a.png", {}, (255, 127, 127)),
        ("LA", (0, 0), "a.png", {}, WHITE),
        ("P", RED, "a.png", {"transparency": 0}, WHITE),
        ("P", RED, "a.gif", {"append_images": [Image.new("P", (8, 8), GREY)]}, RED),
        ("CMYK", (0, 255, 255, 0), "a.tiff", {}, RED),
        ("L", 90, "a.png", {"transparency": 90}, GREY),
        ("RGB", RED, "-c '图\" \udcff.png", {}, RED),
    ],
)
def test_every_mode_becomes_rgb_on_white(mode, colour, name, options, expected, compress):
    result = compress(Image.new(mode, (8, 8), colour), name, **options)
    assert result.getpixel((4, 4)) == pytest.approx(expected, abs=2)


def segments(jpeg):
    """The markers of a JPEG's segments before its image data."""
    markers, at = [], 2
    while jpeg[at + 1] != 0xDA:
        markers.append(jpeg[at + 1])
        at += 2 + int.from_bytes(jpeg[at + 2 : at + 4])
    return markers


@pytest.mark.parametrize(
    "compress",
    [ai.compress_image_for_api, lambda path: ai._compress_image_in_subprocess(path, 1024, 75)],
    ids=["in process", "in a child"],
)
def test_metadata_stays_at_home(compress, tmp_path, log):
    exif = Image.Exif()
    exif[0x0112] = 6  # Orientation: turned by a quarter.
    exif[0x010E] = "private"
    source = tmp_path / "a.jpg"
    Image.new("RGB", (8, 4)).save(
        source, exif=exif, icc_profile=b"private", xmp=b"<private/>", comment="private"
    )
    assert {0xE1, 0xE2, 0xFE} <= set(segments(source.read_bytes()))

    jpeg = compress(str(source))
    result = Image.open(io.BytesIO(jpeg), formats=["JPEG"])
    assert result.size == (8, 4)
    assert not {"exif", "icc_profile", "xmp", "comment"} & set(result.info)
    assert not {0xE1, 0xE2, 0xFE} & set(segments(jpeg)) and b"private" not in jpeg
    assert not log.at("warning")


def test_each_step_is_logged_while_the_sentinel_stands(reading_in_host, image, log):
    Image.new("LA", (40, 20)).save(image)
    lines = []
    log.info = lambda line: lines.append((line, sentinel().read_text(), ai._PIL_LOCK.locked()))
    after = len(ai.compress_image_for_api(image, max_size=10, quality=50)) / 1024
    before = os.path.getsize(image) / 1024

    texts, sentinels, locked = zip(*lines, strict=True)
    assert [text.removeprefix("🗜️ [compress] 图 a.png: ") for text in texts] == [
        "等待 PIL 锁...",
        "获得 PIL 锁, 开始 Image.open()",
        "open 成功 size=(40, 20) mode=LA",
        "调用 img.load() 强制解码...",
        "load() 完成",
        "需要转换 LA->RGB (alpha_composite 方式)",
        "创建白色 RGBA 背景...",
        "执行 alpha_composite...",
        "alpha_composite 完成, convert->RGB...",
        "RGB 转换完成, mode=RGB",
        "resize (40, 20) -> (10, 5)...",
        "resize 完成",
        "保存为 JPEG (quality=50)...",
        f"JPEG 保存完成, {after:.1f}KB",
        f"🗜️ 图片压缩完成: {before:.1f}KB -> {after:.1f}KB (节省 {1 - after / before:.1%})",
    ]
    assert set(sentinels) == {f"{os.getpid()},{threading.current_thread().name}"}
    assert not locked[0] and all(locked[1:])
    assert not sentinel().exists() and not ai._PIL_LOCK.locked()


MARKER = "PIL crash detected at startup. Sentinel file was present."


@pytest.mark.parametrize(
    ("files", "left", "warning"),
    [
        ({}, None, None),
        ({".pil_compress_active": "812,Worker-1"}, {".pil_crash_detected": MARKER}, "发现未清理的"),
        ({".pil_compress_active": "", ".pil_crash_detected": "old"}, None, "检测到之前"),
    ],
)
def test_the_start_up_check_remembers_a_crash(files, left, warning, tmp_path, log, monkeypatch):
    folder = tmp_path / "logs"
    monkeypatch.setattr(ai, "_PIL_CRASH_SENTINEL_DIR", str(folder))
    monkeypatch.setattr(ai, "_PIL_CRASH_DETECTED", False)
    if files:
        folder.mkdir()
        for name, text in files.items():
            (folder / name).write_text(text)
    ai._check_pil_crash_history()
    assert bool(files) == ai._PIL_CRASH_DETECTED
    assert [warning in line for line in log.at("warning")] == ([True] if files else [])
    if files:
        assert {file.name: file.read_text() for file in folder.iterdir()} == (left or files)
    else:
        assert not folder.exists()


def test_a_crash_leaves_the_sentinel_behind(image):
    program = """
        import os, sys
        from lib import ai
        ai._READING_APART = False
        ai._PIL_CRASH_SENTINEL_DIR = sys.argv[2]
        ai.Image.open = lambda path: os._exit(5)
        ai.compress_image_for_api(sys.argv[1])
    """
    assert run_host(program, image, ai._PIL_CRASH_SENTINEL_DIR).returncode == 5
    ai._check_pil_crash_history()
    assert ai._PIL_CRASH_DETECTED


def test_an_interrupt_does_not_pass_for_a_crash(reading_in_host, image, monkeypatch):
    monkeypatch.setattr(Image, "open", mock.Mock(side_effect=KeyboardInterrupt))
    with pytest.raises(KeyboardInterrupt):
        ai.compress_image_for_api(image)
    assert not sentinel().exists() and not ai._PIL_LOCK.locked()


def test_a_marker_folder_that_cannot_be_made_is_no_obstacle(image, log, monkeypatch):
    monkeypatch.setattr(ai, "_PIL_CRASH_SENTINEL_DIR", image + "/logs")
    assert ai.compress_image_for_api(image).startswith(b"\xff\xd8")
    assert not log.at("warning")


def test_the_child_takes_over_after_a_failure(reading_in_host, image, log, monkeypatch):
    expected = ai.compress_image_for_api(image, 16, 30)
    monkeypatch.setattr(Image, "open", mock.Mock(side_effect=MemoryError("full")))
    warnings = []
    log.warning = lambda line: warnings.append((line, sentinel().exists(), ai._PIL_LOCK.locked()))
    assert ai.compress_image_for_api(image, 16, 30) == expected
    assert warnings == [("⚠️ 图片压缩失败 (图 a.png): full, 尝试子进程方式...", False, False)]


def test_after_a_crash_only_the_child_is_used(image, monkeypatch):
    monkeypatch.setattr(ai, "_PIL_CRASH_DETECTED", True)
    monkeypatch.setattr(Image, "open", mock.Mock())
    assert ai.compress_image_for_api(image).startswith(b"\xff\xd8")
    assert not Image.open.called and not sentinel().parent.exists()


@pytest.mark.parametrize(
    ("crashed", "warning"),
    [
        (False, "⚠️ 子进程压缩也失败，使用原始图片: 图 a.png"),
        (True, "⚠️ [compress] 图 a.png: 子进程也失败，使用原始图片"),
    ],
)
def test_the_last_resort_is_the_file_itself(crashed, warning, image, log, monkeypatch):
    monkeypatch.setattr(ai, "_PIL_CRASH_DETECTED", crashed)
    assert ai.compress_image_for_api(image, max_size=0) == Path(image).read_bytes()
    assert log.at("warning")[-2:] == ["⚠️ [子进程] 图片压缩失败 (exit=1): ", warning]
    with pytest.raises(FileNotFoundError):
        ai.compress_image_for_api(image + ".missing")


def test_a_file_that_cannot_be_opened_fails_in_the_child_as_one_that_is_no_picture(tmp_path, log):
    for path in [tmp_path / "missing.png", tmp_path]:
        assert ai._compress_image_in_subprocess(str(path), 16, 75) == b""
    assert log.at("warning") == ["⚠️ [子进程] 图片压缩失败 (exit=1): "] * 2


def test_the_child_imports_nothing_from_the_working_folder(image, tmp_path, monkeypatch):
    (tmp_path / "PIL.py").write_text("print('planted'); raise SystemExit")
    monkeypatch.chdir(tmp_path)
    assert ai._compress_image_in_subprocess("图 a.png", 16, 75).startswith(b"\xff\xd8")


@pytest.mark.parametrize(
    ("program", "seconds", "warning"),
    [
        ("pass", 30, "失败 (exit=0): "),
        (
            r"import os; os.write(1, b'half'); os.write(2, b'\xff' * 300); os._exit(9)",
            30,
            "失败 (exit=9): " + "\ufffd" * 200,
        ),
        ("import time; time.sleep(600)", 0.05, "超时(30s)"),
        ("\0", 30, "异常: embedded null byte"),
    ],
)
def test_a_child_that_goes_wrong(program, seconds, warning, image, log, monkeypatch):
    def run_instead(command, timeout, run=subprocess.run, **options):
        assert timeout == 30
        return run([sys.executable, "-c", program], timeout=seconds, **options)

    monkeypatch.setattr(subprocess, "run", run_instead)
    assert ai._compress_image_in_subprocess(image, 16, 75) == b""
    assert log.lines == [("warning", "⚠️ [子进程] 图片压缩" + warning)]


@pytest.mark.parametrize(
    ("frozen", "warning"),
    [(True, "异常: "), ("windows_exe", "异常: "), (None, "失败 (exit=0): ")],
)
def test_a_frozen_host_has_no_interpreter_to_start(
    frozen, warning, image, tmp_path, log, monkeypatch
):
    started = tmp_path / "started"
    application = tmp_path / "application"
    application.write_text(f"#!/bin/sh\ntouch '{started}'\n")
    application.chmod(0o700)
    monkeypatch.setattr(sys, "executable", str(application))
    if frozen:
        monkeypatch.setattr(sys, "frozen", frozen, raising=False)
    assert ai._compress_image_in_subprocess(image, 16, 75) == b""
    assert started.exists() == (frozen is None)
    (line,) = log.at("warning")
    assert line.startswith("⚠️ [子进程] 图片压缩" + warning)


@pytest.mark.parametrize("flag", [None, 0x08000000])
def test_on_windows_the_child_opens_no_console(flag, image, monkeypatch):
    if flag:
        monkeypatch.setattr(subprocess, "CREATE_NO_WINDOW", flag, raising=False)
    else:
        monkeypatch.delattr(subprocess, "CREATE_NO_WINDOW", raising=False)
    flags = []

    def run_instead(command, run=subprocess.run, creationflags=None, **options):
        flags.append(creationflags)
        return run(command, **options)

    monkeypatch.setattr(subprocess, "run", run_instead)
    assert ai._compress_image_in_subprocess(image, 16, 75).startswith(b"\xff\xd8")
    assert flags == [flag]


LARGEST = 64 * 1024 * 1024


@pytest.mark.parametrize(
    ("function", "length"),
    [
        (ai.encode_image_to_base64, lambda size: 4 * -(-size // 3)),
        (ai.compress_image_for_api, lambda size: size),
    ],
    ids=["encoded", "compressed"],
)
def test_a_file_too_large_to_send_whole_is_refused_unread(function, length, tmp_path):
    path = tmp_path / "图 a.png"
    path.touch()
    os.truncate(path, LARGEST)  # Holes, which take no room on the disk.
    assert len(function(str(path))) == length(LARGEST)
    for size in [LARGEST + 1, 50 * 1024**3]:
        os.truncate(path, size)
        with pytest.raises(OSError) as raised:
            function(str(path))
        assert (raised.value.errno, raised.value.strerror) == (
            errno.EFBIG,
            f"图片文件过大，无法读取: {path}, 大小: {size} 字节, 上限: {LARGEST} 字节",
        )
