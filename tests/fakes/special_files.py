"""Entries that are neither regular files nor folders."""

import os
import socket
import stat

import pytest

# The extractors, by name, with the options that take each down a road of its own.
EXTRACTORS = [
    ("extract_docx_content", ".docx", {}),
    ("extract_doc_content", ".doc", {}),
    ("extract_doc_content", ".doc", {"is_local": True}),
    ("extract_doc_content", ".doc", {"moonshot_key": "sk-moon"}),
    ("extract_xlsx_content", ".xlsx", {}),
    ("extract_xls_content", ".xls", {"is_local": True}),
    ("extract_pptx_content", ".pptx", {}),
    ("extract_ppt_content", ".ppt", {}),
    ("extract_epub_content", ".epub", {}),
    ("extract_mobi_content", ".azw3", {}),
]

# Those of /dev/null. Reading a device whose numbers are those of /dev/zero, a build with the fault
# would fill the disk instead of failing the test.
DEVICE_NUMBERS = os.makedev(1, 3)


def make_special_file(kind, path):
    """Creates a "pipe", a "socket" or a "device" (a character device) at `path`."""
    if kind == "pipe":
        os.mkfifo(path)
    elif kind == "socket":
        # Bound by a relative name: a socket's path may not be longer than about 100 bytes.
        folder, name = os.path.split(os.path.abspath(path))
        here = os.getcwd()
        os.chdir(folder)
        try:
            with socket.socket(socket.AF_UNIX) as listener:
                listener.bind(name)
        finally:
            os.chdir(here)
    else:
        try:
            os.mknod(path, stat.S_IFCHR | 0o600, DEVICE_NUMBERS)
        except PermissionError:
            pytest.skip("creating a device is not permitted here")


def swap_in_a_pipe(monkeypatch, path, examined_file=__file__):
    """Puts a pipe at `path` that `os.stat` reports as `examined_file`, a regular file: a pipe put
    in the place of a file after the path was examined, and before it was opened."""
    os.mkfifo(path)
    examined = os.stat(examined_file)
    real_stat = os.stat

    def stat(name, *args, **options):
        if isinstance(name, str) and name == os.fspath(path):
            return examined
        return real_stat(name, *args, **options)

    monkeypatch.setattr(os, "stat", stat)
