"""Small files that make their readers loop, or want gigabytes. Each is written in pieces, so that
making it takes little memory."""

import struct
import zipfile
import zlib
from pathlib import Path

from fakes import documents


def _deflated(piece, count):
    """`piece` `count` times over, deflated."""
    compressor = zlib.compressobj(9)
    chunks = [compressor.compress(piece * 10_000) for _ in range(count // 10_000)]
    return b"".join([*chunks, compressor.flush()])


def _replace_member(path, name, head, piece, count, tail):
    """Rewrites the ZIP package at `path` with its member `name` made of `head`, `piece` `count`
    times over and `tail`."""
    with zipfile.ZipFile(path) as original:
        members = {info.filename: original.read(info) for info in original.infolist()}
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        for member, data in members.items():
            if member != name:
                package.writestr(member, data)
        with package.open(name, "w", force_zip64=True) as stream:
            stream.write(head)
            for _ in range(count // 10_000):
                stream.write(piece * 10_000)
            stream.write(tail)
    return str(path)


def html(path):
    """1 MB of unclosed tags, which Python's HTML parser takes minutes to close."""
    Path(path).write_text("<a" * 500_000)
    return str(path)


def epub(path):
    """A book of three chapters of 60 MB of empty paragraphs, each of which takes Python's HTML
    parser more than a minute."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        package.writestr("mimetype", "application/epub+zip")
        for number in range(1, 4):
            with package.open(f"OEBPS/chapter{number}.xhtml", "w") as stream:
                for _ in range(900):
                    stream.write(b"<p></p>" * 10_000)
    return str(path)


def docx(path):
    """A document of 200 MB of empty paragraphs, which python-docx wants gigabytes to hold."""
    documents.write_docx(path, "x")
    body = b'<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
    return _replace_member(
        path, "word/document.xml", body + b"<w:body>", b"<w:p><w:r><w:t/></w:r></w:p>",
        7_000_000, b"</w:body></w:document>",
    )  # fmt: skip


def pptx(path):
    """A slide of 200 MB of empty paragraphs."""
    documents.write_pptx(path, "x")
    with zipfile.ZipFile(path) as package:
        slide = package.read("ppt/slides/slide1.xml")
    head, tail = slide.split(b"</a:p>", 1)
    return _replace_member(path, "ppt/slides/slide1.xml", head + b"</a:p>", b"<a:p/>",
                           30_000_000, tail)  # fmt: skip


def xlsx(path):
    """A workbook of 10 million shared strings, which each reader holds at once."""
    documents.write_xlsx(path, [["x"]])
    head = b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
    return _replace_member(path, "xl/sharedStrings.xml", head, b"<si><t>ab</t></si>",
                           10_000_000, b"</sst>")  # fmt: skip


def xls(path):
    """A compound file whose 40 storages each name the next as both sibling and child: walked as
    a tree, its directory has 2**40 entries."""
    depth = 40
    streams = [("Workbook", b"")] + [(f"S{number}", b"") for number in range(depth)]
    documents.write_compound_file(path, streams, mini_stream_cutoff=0)
    data = bytearray(Path(path).read_bytes())
    directory = 512 * (1 + struct.unpack_from("<I", data, 48)[0])
    for number in range(2, depth + 1):
        entry = directory + 128 * number
        data[entry + 66] = 1  # A storage.
        struct.pack_into("<ii", data, entry + 72, number + 1, number + 1)
    Path(path).write_bytes(data)
    return str(path)


def pdf(path):
    """A page whose content stream, deflated twice, holds 20 million fills."""
    content = zlib.compress(_deflated(b"0 0 1 1 re f\n", 20_000_000), 9)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        b"<< /Length %d /Filter [/FlateDecode /FlateDecode] >>\nstream\n" % len(content)
        + content
        + b"\nendstream",
    ]
    out, offsets = bytearray(b"%PDF-1.7\n"), []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    table = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1,
        table,
    )
    Path(path).write_bytes(out)
    return str(path)


def png(path, side=13_000):
    """A picture of `side` by `side` black pixels: half a gigabyte once decoded."""

    def chunk(kind, data):
        return (
            struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        )

    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    compressor = zlib.compressobj(9)
    row = bytes(1 + 3 * side)
    pixels = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()
    picture = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels)
    Path(path).write_bytes(picture + chunk(b"IEND", b""))
    return str(path)
