"""Stand-in for python-calamine, which a host may have installed: it imports, so pandas counts on
it, and it refuses every file that it is asked to read."""

__version__ = "0.9.1"


class CalamineWorkbook:
    """Never made: no file is read."""


def load_workbook(*args, **options):
    raise RuntimeError("python-calamine was asked to read a file")
