import shutil

import pytest

from fakes.documents import FIXTURE_TEXT, FIXTURES, write_docx
from fakes.office import document
from lib import ai

TABLE = [["甲", "", "乙 "], [" ", "\u3000", ""], ["c", "d", "e"]]


@pytest.mark.parametrize(
    ("paragraphs", "max_chars", "expected"),
    [
        ([" 合同😀 ", "\u3000", "b"], 5000, "合同😀\nb\n甲 | 乙\nc | d | e"),
        ([], 5000, "甲 | 乙\nc | d | e"),
        # What is trimmed counts towards the limit; the line feeds do not, but they are cut.
        (["   ab   ", "cd", "ef"], 10, "ab\ncd"),
        (["ab", "cd", "ef"], 7, "ab\ncd\ne"),
        (["  ab  "], 11, "ab\n甲 | 乙"),
        (["abcd", "ef"], -1, "abc"),
    ],
)
def test_paragraphs_then_tables_up_to_the_limit(paragraphs, max_chars, expected, tmp_path, log):
    path = write_docx(tmp_path / "a.docx", *paragraphs, table=TABLE)
    assert ai.extract_docx_content(path, max_chars) == (expected, "python-docx")
    assert not log.lines


def test_docx2txt_finds_what_stands_outside_the_body(tmp_path, log, monkeypatch):
    path = write_docx(tmp_path / "a.docx", " ")
    assert ai.extract_docx_content(path) == ("", "未能提取内容")

    letter = ai.docx.Document()
    letter.sections[0].header.paragraphs[0].text = "Letterhead"
    letter.save(path)
    assert ai.extract_docx_content(path, 6) == ("Letter", "docx2txt")
    assert ai.extract_docx_content(path, 0) == ("", "docx2txt")

    monkeypatch.setattr(ai, "HAS_DOCX2TXT", False)
    assert ai.extract_docx_content(path) == ("", "未能提取内容")
    assert not log.lines


def test_a_doc_is_read_by_the_first_method_that_can(tmp_path, office):
    path = write_docx(tmp_path / "a.doc", "A newer file under an older name")
    office.content = document(" Word's own reading\r")
    assert ai.extract_doc_content(path, 12) == ("A newer file", "docx2txt")
    assert not office.calls

    shutil.copy(FIXTURES / "sample.doc", path)
    assert ai.extract_doc_content(path, 11) == (" Word's own", "win32com")

    for nothing in ("\r", None):
        office.content = document(nothing)
        text, method = ai.extract_doc_content(path)
        assert FIXTURE_TEXT in text and method == "文本提取(utf-8)"
