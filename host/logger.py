"""Stand-in for the host's `logger` module: lines go to the standard logger "lib.ai"."""

import logging


class _Logger:
    def __init__(self):
        lines = logging.getLogger("lib.ai")
        lines.addHandler(logging.NullHandler())
        self.debug = lines.debug
        self.info = lines.info
        self.warning = self.warn = lines.warning
        self.error = lines.error


class OperationTimer:
    """Must exist for the module to import, and is never used."""


logger = _Logger()
