import codecs
import random

import pytest

from fakes import reference_scan
from lib import ai

CHUNK = 128 * 1024  # The scan reads this much at a time.
SCANNED = 64 * 2**20  # How far into a file each encoding looks.
ENCODINGS = ["utf-8", "gbk", "utf-16le", "latin1"]


@pytest.fixture
def scan(tmp_path):
    """What the scan finds in `data`, or None. The data lie at `at` in a file of at least `size`
    bytes, which is sparse, so that a large one takes no room on the disk."""

    def write_and_scan(kind, data, max_chars=10**9, at=0, size=0):
        path = tmp_path / "file"
        with open(path, "wb") as file:
            file.seek(at)
            file.write(data)
            file.truncate(max(size, at + len(data)))
        found = getattr(ai, f"extract_{kind}_content")(str(path), max_chars, is_local=True)
        return None if found[1] == "本地模型跳过" else found

    return write_and_scan


def runs(*lengths):
    return ["a" * length for length in lengths]


@pytest.mark.parametrize(
    ("kind", "pieces", "expected"),
    [
        ("doc", [], None),
        ("doc", runs(99, 99, 99, 5), None),
        ("doc", runs(99, 99, 99, 6), runs(99, 99, 99, 6)),
        ("doc", runs(12, 12, 12, 11), None),
        ("doc", runs(12, 12, 12, 12), runs(12, 12, 12, 12)),
        ("doc", runs(6) * 25, runs(6) * 20),
        ("doc", ["12 ab 345, cdef\n"] * 4, ["ab 345, cdef\n"] * 4),
        ("ppt", runs(99, 99, 99, 15), None),
        ("ppt", runs(99, 21, 20, 16), runs(99, 21)),
        ("ppt", runs(49, 49, 16, 16), None),
        ("ppt", runs(49, 50, 16, 16), runs(49, 50)),
        ("ppt", runs(21) * 35, runs(21) * 30),
        ("ppt", ['A  "quoted"\r\n(short) passage '] * 4, ['A "quoted" (short) passage'] * 4),
    ],
)
def test_how_much_text_is_enough(kind, pieces, expected, scan):
    # In UTF-16, any two ASCII letters might pass for an ideograph.
    found = scan(kind, "\0".join(pieces).encode("utf-8" if kind == "doc" else "utf-16le"))
    assert (found and found[0]) == (expected and (" " if kind == "doc" else "\n\n").join(expected))


@pytest.mark.parametrize("kind", ["doc", "ppt"])
@pytest.mark.parametrize("encoding", ["utf-8", "gbk", "utf-16le"])
def test_runs_and_characters_may_straddle_two_reads(kind, encoding, scan):
    text = "甲方与乙方 签订本协议，共 3 页。双方各执一份 copy 为凭😀附件\0\0"
    passage = text.encode(encoding, "ignore")
    for before_border in range(0, len(passage), 2 if encoding == "utf-16le" else 1):
        data = bytes(CHUNK - before_border) + passage * 9
        expected = getattr(reference_scan, f"scan_{kind}")(data)
        assert expected and scan(kind, data) == expected


def test_a_character_cut_in_two_is_completed_by_a_chunk_of_ascii(scan):
    run = "丂" + "1234567890" * 2  # In GBK its ideograph ends in "@", which breaks a run in UTF-8.
    encoded = run.encode("gbk") + b"\0"
    passage, border = encoded * 4, 3 * len(encoded) + 1  # Between the last ideograph's bytes.
    data = bytes(CHUNK - border) + passage + bytes(CHUNK)
    expected = (" ".join([run] * 4), "文本提取(gbk)")
    assert scan("doc", data) == reference_scan.scan_doc(data) == expected


@pytest.mark.parametrize("kind", ["doc", "ppt"])
def test_it_agrees_with_the_rule_as_a_regular_expression(kind, scan):
    chance = random.Random(kind)
    prose = "azAZ一鿿文" * 9 + '09.,;!?：；。，、？！"（）()'
    prose += "".join(filter(str.isspace, map(chr, range(0x3001))))
    breaks = "\0-/:@[`{é\u200b\u4dff\ua000\U00014e00\udc00\ud800"
    methods = set()
    for _ in range(300):
        weights = [chance.choice([2, 9])] * len(prose) + [1] * len(breaks)
        text = "".join(chance.choices(prose + breaks, weights, k=chance.randrange(400)))
        encoding = chance.choice(ENCODINGS)
        data = text.encode(encoding, "surrogatepass" if "utf" in encoding else "ignore")
        data += chance.randbytes(3)
        expected = getattr(reference_scan, f"scan_{kind}")(data)
        assert scan(kind, data) == expected
        methods.add(expected and expected[1])
    assert len(methods) > 3


@pytest.mark.parametrize(
    ("kind", "prose"),
    [
        ("doc", ("twelve chars\0" * 4).encode("utf-8")),
        ("ppt", ("a passage of more than twenty letters\0" * 4).encode("utf-16le")),
    ],
    ids=["doc", "ppt"],
)
def test_no_encoding_looks_beyond_the_first_64_mib(kind, prose, scan):
    expected = getattr(reference_scan, f"scan_{kind}")(prose)
    huge = 8 * 2**30
    assert expected and scan(kind, prose, at=SCANNED - len(prose), size=huge) == expected
    assert scan(kind, prose, at=SCANNED, size=huge) is None


def test_the_text_is_cut_after_it_has_been_accepted(scan):
    assert scan("doc", b"twelve chars\0" * 4, 7) == ("twelve ", "文本提取(utf-8)")


def test_an_encoding_that_fails_gives_way_to_the_next(scan, log, monkeypatch):
    decoders = {name: codecs.getincrementaldecoder(name) for name in ENCODINGS if name != "gbk"}
    monkeypatch.setattr(codecs, "getincrementaldecoder", decoders.__getitem__)
    assert scan("doc", ("twelve chars\0" * 4).encode("utf-16le"))[1] == "文本提取(utf-16le)"
    assert "文本提取失败" not in log.text
