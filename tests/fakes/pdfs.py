"""The bytes of small PDFs."""

import pymupdf

from fakes.pictures import picture_of


def text_pdf(*pages, password=None):
    """A page for each text, which is its text layer. An empty text makes a blank page."""
    with pymupdf.open() as document:
        for text in pages:
            font = "helv" if text.isascii() else "china-s"
            document.new_page(width=600, height=200).insert_text((10, 20), text, fontname=font)
        encryption = pymupdf.PDF_ENCRYPT_RC4_128 if password else pymupdf.PDF_ENCRYPT_NONE
        return document.tobytes(encryption=encryption, user_pw=password)


def scanned_pdf(text):
    """One page that holds a picture of `text`, and no text layer."""
    with pymupdf.open(stream=picture_of(text), filetype="png") as picture:
        return picture.convert_to_pdf()
