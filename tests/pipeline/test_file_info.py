import pytest

from lib import ai


@pytest.mark.parametrize(
    ("name", "stem", "suffix"),
    [
        ("Backup.tar.GZ", "Backup.tar", ".gz"),
        (".bashrc", ".bashrc", ""),
        ("name.", "name.", ""),
        # Windows' separators, which a POSIX name may hold.
        ("dir\\x.PDF", "x", ".pdf"),
        ("y.pdf\\", "", ""),
    ],
)
def test_file_info(name, stem, suffix, tmp_path):
    file = tmp_path / name
    with pytest.raises(FileNotFoundError):
        ai.get_file_info(str(file))
    file.write_bytes(b"123")
    assert list(ai.get_file_info(str(file)).items()) == [
        ("content", ""),
        ("filetype", suffix),
        ("filesize", 3),
        ("ctime", file.stat().st_ctime),
        ("filename", stem),
    ]
