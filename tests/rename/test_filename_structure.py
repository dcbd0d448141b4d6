import pytest

from lib import ai


@pytest.mark.parametrize(
    ("name", "date", "date_format", "rest"),
    [
        ("2024-01-15_会议纪要_", "2024-01-15", "YYYY-MM-DD", "会议纪要_"),
        ("2024_01_15", "2024_01_15", "YYYY_MM_DD", ""),
        ("2024011512_scan", "20240115", "YYYYMMDD", "12_scan"),
        ("９９９９９９９９a", "９９９９９９９９", "YYYYMMDD", "a"),
        ("2024.01.15.备份", "2024.01.15", "YYYY.MM.DD", "备份"),
        ("15-01-2024 - 合同", "15-01-2024", "DD-MM-YYYY", "合同"),
    ],
)
def test_a_leading_date(name, date, date_format, rest):
    found = ai._extract_filename_structure(name)
    del found["numbers"]
    assert found == {
        "dates": [date],
        "has_date": True,
        "date_prefix": date,
        "remaining_text": rest,
        "date_format": date_format,
    }


@pytest.mark.parametrize(
    ("name", "numbers"),
    [("", []), ("_2024-01-15", ["2024", "01", "15"]), ("2024-1-5 计划", ["2024", "1", "5"])],
)
def test_no_leading_date(name, numbers):
    assert ai._extract_filename_structure(name) == {
        "dates": [],
        "numbers": numbers,
        "has_date": False,
        "date_prefix": None,
        "remaining_text": name,
    }
