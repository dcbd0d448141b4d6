"""The raw scan's rule, stated with `re`: what the native scan is tested and measured against."""

import re

_DOC_RUN = re.compile(r"[a-zA-Z\u4e00-\u9fff][a-zA-Z0-9\u4e00-\u9fff\s.,;!?]{5,}")
_PPT_RUN = re.compile(
    r'[a-zA-Z\u4e00-\u9fff][a-zA-Z0-9\u4e00-\u9fff\s.,;!?：；。，、？！"（）()]{15,}'
)


def scan_doc(data):
    """The uncut text and its method, or None."""
    for encoding in ("utf-8", "gbk", "utf-16le", "latin1"):
        runs = _DOC_RUN.findall(data.decode(encoding, "ignore"))
        text = " ".join(runs[:20])
        if len(runs) > 3 and len(text.strip()) > 50:
            return text, f"文本提取({encoding})"
    return None


def scan_ppt(data):
    for encoding in ("utf-16le", "utf-8", "gbk", "latin1"):
        runs = _PPT_RUN.findall(data.decode(encoding, "ignore"))
        passages = (" ".join(run.split()) for run in runs[:30])
        text = "\n\n".join(passage for passage in passages if len(passage) > 20)
        if len(runs) > 3 and len(text) > 100:
            return text, f"文本提取({encoding})"
    return None
