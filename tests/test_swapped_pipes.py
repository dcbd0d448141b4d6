"""A pipe put in a file's place after the path was examined blocks no entry point: each opens the
file once, without waiting for a writer, and hands the libraries what it opened."""

import os
import stat

import pytest

from fakes.host import UNDER_SANITIZER, within
from fakes.special_files import EXTRACTORS, swap_in_a_pipe
from lib import ai


def compress_in_child(path):
    return ai._compress_image_in_subprocess(path, 1024, 75)


ENTRY_POINTS = [
    *[(getattr(ai, name), extension, options) for name, extension, options in EXTRACTORS],
    (ai.recognize_image_with_basic_ocr, ".png", {}),
    (ai.recognize_image_with_llava, ".png", {}),
    (ai.preprocess_image_for_ocr, ".png", {}),
    (compress_in_child, ".png", {}),
    (ai.encode_image_to_base64, ".png", {}),
    (ai.compress_image_for_api, ".png", {}),
    (ai.load_document, ".png", {}),
    (ai.load_document, ".docx", {}),
    (ai.load_document, ".pdf", {}),
]


def outcome(call, path, options):
    """What the call returns or raises, within a minute, with the folder of `path` taken out."""
    try:
        found = repr(within(60, call, path, **options))
    except OSError as error:
        found = f"{type(error).__name__}: {error}"
    return found.replace(os.path.dirname(path), "<folder>")


@pytest.fixture
def pipe_and_refusal(tmp_path, server):
    """Makes a pipe at a path that `os.stat` takes for an empty file, and gives what the call
    gives for a pipe that it can tell from the path."""
    (tmp_path / "empty").touch()
    server.upload_failure = 500  # So that Moonshot reads nothing either.

    def make(monkeypatch, call, extension, options):
        direct = tmp_path / "direct"
        direct.mkdir()
        os.mkfifo(direct / f"报告{extension}")
        refused = outcome(call, str(direct / f"报告{extension}"), options)
        path = tmp_path / "swapped" / f"报告{extension}"
        path.parent.mkdir()
        swap_in_a_pipe(monkeypatch, path, tmp_path / "empty")
        return str(path), refused

    return make


entry_points = pytest.mark.parametrize(
    ("call", "extension", "options"),
    ENTRY_POINTS,
    ids=lambda value: getattr(value, "__name__", None),
)


@pytest.mark.parametrize("apart", [True, False], ids=["reading apart", "reading in the host"])
@entry_points
def test_a_pipe_swapped_in_after_the_check_is_refused_once_open(
    apart, call, extension, options, pipe_and_refusal, monkeypatch, log
):
    if apart and UNDER_SANITIZER:
        pytest.skip("under AddressSanitizer only the tests of reading apart start readers")
    monkeypatch.setattr(ai, "_READING_APART", apart and ai._READING_APART)
    path, refused = pipe_and_refusal(monkeypatch, call, extension, options)
    log.lines[:] = []
    found = outcome(call, path, options)
    assert found == refused
    folder = os.path.dirname(path)
    assert "不是普通文件，无法读取: <folder>/报告" in found + log.text.replace(folder, "<folder>")
    assert "超时" not in log.text  # Nor does a child wait until its time is up.


@entry_points
def test_no_library_opens_the_path_again(
    reading_in_host, call, extension, options, pipe_and_refusal, tmp_path, monkeypatch, log
):
    """Where even the open file passes for an empty one, what opened it reads nothing from it, while
    a library that opened the path anew would wait for a writer."""
    path, _ = pipe_and_refusal(monkeypatch, call, extension, options)
    examined, real_fstat = os.stat(tmp_path / "empty"), os.fstat

    def fstat(descriptor):
        found = real_fstat(descriptor)
        return examined if stat.S_ISFIFO(found.st_mode) else found

    monkeypatch.setattr(os, "fstat", fstat)
    log.lines[:] = []
    outcome(call, path, options)
    assert "超时" not in log.text
