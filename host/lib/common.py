"""Stand-in for the host's general helpers."""

import re


class Common:
    @staticmethod
    def sanitize_filename(name):
        """`name` as one folder name that Windows accepts."""
        return re.sub(r'[<>:"/\\|?*\x00-\x1f]', "_", name).strip(" .")
