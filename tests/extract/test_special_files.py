"""A pipe given to an extractor: it is not opened, and gets what a file that nothing reads gets."""

import os

import pytest

from fakes.host import within
from fakes.special_files import EXTRACTORS
from lib import ai


@pytest.mark.parametrize(
    ("extract", "extension", "options"),
    [(getattr(ai, name), extension, options) for name, extension, options in EXTRACTORS],
    ids=lambda value: value.__name__ if callable(value) else None,
)
def test_a_pipe_gets_what_an_unreadable_file_gets(
    extract, extension, options, tmp_path, server, log
):
    pipe, empty = tmp_path / "pipe", tmp_path / "empty"
    pipe.mkdir()
    empty.mkdir()
    os.mkfifo(pipe / f"报告{extension}")
    (empty / f"报告{extension}").touch()
    server.upload_failure = 500  # So that Moonshot reads nothing in the empty file either.
    unreadable = extract(str(empty / f"报告{extension}"), **options)
    asked, log.lines[:] = len(server.requests), []

    path = str(pipe / f"报告{extension}")
    assert within(60, extract, path, **options) == unreadable
    assert log.at("error") == [f"不是普通文件，无法读取: {path}, 类型: 命名管道"]
    assert len(server.requests) == asked
