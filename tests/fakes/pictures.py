"""Pictures of text that Tesseract reads. They need no installed font."""

import pymupdf

_FONT_SIZE = 24
_MARGIN = 30


def picture_of(text):
    """The bytes of a PNG that shows `text`, Chinese or English, black on white, line by line.

    Tesseract often misses a lone Chinese word: give it a whole sentence, or two lines.
    """
    lines = text.splitlines()
    font = pymupdf.Font("helv" if text.isascii() else "china-s")
    width = max((font.text_length(line, _FONT_SIZE) for line in lines), default=0)
    line_height = 1.6 * _FONT_SIZE
    with pymupdf.open() as document:
        page = document.new_page(
            width=width + 2 * _MARGIN, height=len(lines) * line_height + 2 * _MARGIN
        )
        writer = pymupdf.TextWriter(page.rect)
        for number, line in enumerate(lines):
            baseline = _MARGIN + _FONT_SIZE + number * line_height
            writer.append((_MARGIN, baseline), line, font=font, fontsize=_FONT_SIZE)
        writer.write_text(page)
        return page.get_pixmap(dpi=144).tobytes("png")


def write_picture(path, text):
    """Writes `picture_of(text)` to the Path `path`, and returns that as a str."""
    path.write_bytes(picture_of(text))
    return str(path)


def squeezed(text):
    """`text` without white space, which Tesseract puts between Chinese characters at will."""
    return "".join(text.split())
