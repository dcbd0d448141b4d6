from types import SimpleNamespace
from unittest import mock

import pytest

from lib import ai


@pytest.fixture
def load(tmp_path):
    """`load(name, content, **options)` writes a file and returns its text below the heading."""

    def write_and_load(name, content=b"", **options):
        file = tmp_path / name
        file.write_bytes(content.encode() if isinstance(content, str) else content)
        (document,) = ai.load_document(str(file), **options)
        heading, text = document.page_content.split("\n\n", 1)
        assert heading == f"文件名：{file.stem}"
        return text

    return write_and_load


@pytest.fixture
def optimizer(host_module):
    """The one method of the host's OCR optimizer. It reads nothing until told otherwise."""
    recognize = mock.Mock(return_value=("", "none"))
    service = SimpleNamespace(recognize_image_with_priority=recognize)
    host_module("lib.ocr_optimizer", ocr_optimizer=service)
    return recognize
