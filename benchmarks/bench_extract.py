"""The raw scan of 20 MB legacy Office files, against the same rule written with `re`."""

import random

from fakes import reference_scan
from fakes.documents import FIXTURES
from harness import Figure, time_ratio
from lib import ai

SIZE = 20 * 1024 * 1024

SCANS = {
    "doc": (ai.extract_doc_content, reference_scan.scan_doc),
    "ppt": (ai.extract_ppt_content, reference_scan.scan_ppt),
}


def speed_up(kind, data, folder):
    native, reference = SCANS[kind]
    path = folder / f"large.{kind}"
    path.write_bytes(data)
    text, method = native(str(path))
    expected = reference(data)
    assert (text, method) == (expected[0][:5000], expected[1]) if expected else method == "处理建议"
    return 1 / time_ratio(lambda: native(str(path)), lambda: reference(path.read_bytes()), rounds=3)


def figures(folder):
    pictures = random.Random(1).randbytes(SIZE)  # Compressed data looks like this.
    for kind in SCANS:
        document = (FIXTURES / f"sample.{kind}").read_bytes()
        prose = "".join(f"Line {n} of the report on this year.\0" for n in range(SIZE // 80))
        for name, data in {
            "a document, then pictures": document + pictures,
            "text throughout": prose.encode("utf-16le").ljust(SIZE, b"\0"),
            "no text at all": bytes(range(0x20, 0x40)) * (SIZE // 32),
        }.items():
            label = f"raw {kind.upper()} scan, {name}: times as fast as re"
            yield Figure(label, speed_up(kind, data, folder), at_least=3)
