"""From the model's reply to the name."""

import random
import re

import pytest
from langchain_core.runnables import RunnableLambda

from lib import ai

pytestmark = pytest.mark.usefixtures("mid_january")


@pytest.fixture
def propose(chat, server, file):
    def run(*replies, path=None, **options):
        server.script(*replies)
        return ai.rename_file_by_content(path or file("report.TXT"), chat, "", False, **options)

    return run


@pytest.mark.parametrize(
    ("reply", "stem"),
    [
        ('<think>hm</think>\n"文件名：季度报告.docx"\nBecause', "季度报告"),
        ("File: name: Budget", "Budget"),
        ("Report rev 2.1 final", "Report rev 2"),
        ("2024-01-15_会议纪要", "2024-01-15_会议纪要"),
        ("2024.01.15_报告.pdf", "2024.01.15_报告"),
        ("2024.01.15.pdf", "2024.01.15"),
        ("【季度】/财务:报告？", "季度_财务_报告"),
        ("a,b, c__d", "a,b_c_d"),
        ("a\0b\tc\x7fd\x9be\\f", "a_b_c_d_e_f"),
        ("长" * 60, "长" * 50),
        ("NO CHANGE", "NO CHANGE"),
        *[(reply, "report_0115") for reply in ("report", "", "_?_", "? ?", "请提供更多信息")],
    ],
)
def test_a_reply_is_made_fit_for_a_name(reply, stem, propose):
    assert propose(reply) == f"{stem}.txt"


@pytest.mark.parametrize(
    ("reply", "stem"),
    [
        *[(device, f"{device}_") for device in ("CON", "nul", "Prn", "AUX", "COM1", "lpt9")],
        *[(device, f"{device}_") for device in ("COM0", "lpt0", "COM¹", "com²", "LPT³")],
        *[(device, f"{device}_") for device in ("CONIN$", "conout$")],
        ("aux.log", "aux_"),
        ("_CON_", "CON_"),
        *[(name, name) for name in ("CONSOLE", "COM10", "COM⁴", "LPT", "NUL file", "x-CON")],
        *[(name, name) for name in ("CONIN", "CONOUT$x")],
    ],
)
def test_a_name_that_windows_keeps_for_a_device_is_not_proposed(reply, stem, propose):
    assert propose(reply) == f"{stem}.txt"


# Windows drops the blanks before the extension, and blanks and full stops at the end, before it
# looks for a device; a name that ends with a blank it would not keep as it is.
@pytest.mark.parametrize(
    ("reply", "with_extension", "without_extension"),
    [
        ("com1 \u200b", "com1_ .txt", "com1_"),
        ("NUL \u3000?", "NUL_ \u3000.txt", "NUL_"),
        ("report ?", "report .txt", "report"),
        ("报告\u3000【】", "报告\u3000.txt", "报告"),
        ("com1 x?", "com1 x.txt", "com1 x"),
    ],
)
def test_a_name_is_judged_by_what_windows_makes_of_it(
    reply, with_extension, without_extension, propose
):
    assert propose(reply) == with_extension
    assert propose(reply, keep_extension=False) == without_extension


LONG_EXTENSION = "." + "x" * 250


# A type without a reader is named after its extension, and after the clock: the stem is cut
# between characters.
@pytest.mark.parametrize(("language", "stem"), [("Chinese", "文"), ("English", "XXXX")])
def test_a_proposed_name_takes_no_more_than_255_bytes(language, stem, propose, file):
    proposed = propose("长" * 60, path=file("a" + LONG_EXTENSION), language=language)
    assert proposed == stem + LONG_EXTENSION
    assert len(proposed.encode()) <= 255


# Where the extension leaves room for a few bytes of the stem, what is left of it opens no device.
@pytest.mark.parametrize(
    ("extension", "stem"),
    [(".con" + "x" * 248, "CO"), (".com1" + "x" * 246, "COM"), (".com¹" + "x" * 244, "COM")],
    ids=lambda value: value[:5],
)
def test_no_cut_leaves_the_name_of_a_device(extension, stem, propose, file):
    proposed = propose("not asked", path=file("e" + extension, ""), language="English")
    assert proposed == stem + extension
    assert len(proposed.encode()) <= 255


def test_the_name_after_an_error_takes_no_more_than_255_bytes(propose, file, log):
    def fail_on_naming(text):
        if text.startswith("生成基于类型的文件名"):
            raise RuntimeError("logger failed")

    log.info = fail_on_naming
    assert propose("not asked", path=file("a" + LONG_EXTENSION, "")) == "文" + LONG_EXTENSION
    assert log.at("error")[-1] == "生成文件名时出错: logger failed"


def test_no_reply_puts_a_separator_or_a_control_character_into_a_name(file):
    pieces = [*'/\\.\0\n\r\x1b\x85{_ 1a"', "..", "```", "文件名：", "no change", "无法生成"]
    chance = random.Random(1)
    model = RunnableLambda(lambda _: "".join(chance.choices(pieces, k=chance.randrange(8))))
    path = file("a.txt", "../\x07 /etc/x \\\\host")
    for _ in range(400):
        name = ai.rename_file_by_content(path, model, "", False, keep_extension=False)
        assert re.fullmatch(r"[^./\\\0-\x1f\x7f-\x9f][^/\\\0-\x1f\x7f-\x9f]*", name), name
        assert not name.startswith("文件_")


# Controls, format characters, and the line and paragraph separators: none shows as itself.
HIDDEN = "\x85\xad\u200b\u2028\u2029\u202e\u2066\u2067\u2068\u2069\ufeff"


@pytest.mark.parametrize("hidden", HIDDEN, ids=lambda character: f"U+{ord(character):04X}")
def test_a_character_that_does_not_show_as_itself_is_replaced(hidden, propose):
    assert propose(f"{hidden}in{hidden}voice{hidden * 2}fdp{hidden}.txt") == "in_voice_fdp.txt"


ZWNJ, ZWJ, RLO = "\u200c", "\u200d", "\u202e"
PERSIAN = f"می{ZWNJ}خواهم"
FAMILY = f"👨{ZWJ}👩{ZWJ}👧"


@pytest.mark.parametrize(
    ("reply", "stem"),
    [
        (PERSIAN, PERSIAN),
        (f"{FAMILY} photos", f"{FAMILY} photos"),
        (f"क्{ZWJ}ष", f"क्{ZWJ}ष"),
        (f"{RLO}{PERSIAN}{RLO}", PERSIAN),
        (f"{ZWNJ}می{ZWNJ}", "می"),
        (f"می{ZWNJ}{RLO}خواهم", "می_خواهم"),
        (f"👨{ZWJ}{RLO}👩", "👨_👩"),
        (f"می {ZWNJ}خواهم", "می _خواهم"),
        (f"/{ZWNJ}می{ZWNJ}/", "می"),
        ("长" * 49 + f"{ZWNJ}长", "长" * 49),
    ],
)
def test_a_joiner_stays_only_between_two_visible_characters(reply, stem, propose):
    assert propose(reply) == f"{stem}.txt"


FLAG, THUMB = "🇩🇪", "👍🏽"


# At most 50 code points, but never a part of what a reader sees as one character.
@pytest.mark.parametrize(
    ("reply", "stem"),
    [
        ("a" * 49 + FLAG, "a" * 49),
        ("a" * 49 + THUMB, "a" * 49),
        ("a" * 49 + "e\u0301", "a" * 49),
        ("a" * 48 + FAMILY, "a" * 48),
        ("a" * 45 + FAMILY + "b", "a" * 45 + FAMILY),
        ("a" + FLAG * 30, "a" + FLAG * 24),
        ("e" + "\u0301" * 60, "e" + "\u0301" * 49),
    ],
    ids=["flag", "skin tone", "accent", "family", "whole family", "flags", "one long character"],
)
def test_the_cut_to_50_characters_parts_no_character(reply, stem, propose):
    assert propose(reply) == f"{stem}.txt"


# The stem of a type without a reader comes from its extension.
@pytest.mark.parametrize(
    ("extension", "stem"),
    [("." + "e\u0301" * 2 + "x" * 244, "E\u0301"), ("." + FLAG * 2 + "x" * 226, FLAG)],
    ids=["accent", "flag"],
)
def test_the_cut_to_255_bytes_parts_no_character(extension, stem, propose, file):
    proposed = propose("not asked", path=file("a" + extension, ""), language="English")
    assert proposed == stem + extension


@pytest.mark.parametrize(
    ("name", "text", "language", "expected"),
    [
        ("annual-report(1).txt", "text", "Chinese", "annual-r_0115"),
        ("a.txt", "的 // x/y.z more", "Chinese", "x_y_0115"),
        ("a.txt", "1 2 3 4 5", "Chinese", "文件_0115"),
        ("a.txt", "1 2 3 4 5", "English", "File_0115"),
    ],
)
def test_the_old_name_is_never_proposed(name, text, language, expected, propose, file):
    evasion = "unclear, 不清楚"
    proposed = propose(evasion, path=file(name, text), language=language, keep_extension=False)
    assert proposed == expected


@pytest.mark.parametrize(
    ("second_reply", "stem", "error"),
    [
        ("2024.1_季度报告.docx", "2024.1_季度报告", None),
        ("报告.pdf", "reportMinut", None),
        ("NO CHANGE", "reportMinut", None),
        (429, "重命名_report", "强制重新生成文件名时遇到速率限制，重试失败"),
        (401, "重命名_report", "强制重新生成文件名失败"),
    ],
)
def test_a_model_that_wants_no_change_is_asked_again(second_reply, stem, error, propose, log):
    assert propose("无需更改", second_reply) == f"{stem}.txt"
    assert [line.split(":")[0] for line in log.at("error")[-1:]] == ([error] if error else [])


@pytest.mark.parametrize(
    ("rules", "language", "modified", "reply", "stem"),
    [
        ("加修改日期", "Chinese", "2024-01-15 10:30:00", "长" * 50, "2024-01-15+" + "长" * 50),
        ("加修改日期", "Chinese", "2024-01-15", "报告_20240115", "报告_20240115"),
        ("加修改日期", "Chinese", "2024/01/15 10:30", "报告", "2024_01_15+报告"),
        ("加修改日期", "Chinese", "2024/01/15", "2024/01/15报告", "2024_01_15报告"),
        ("加修改日期", "Chinese", None, "报告", "报告"),
        ("add the Date", "Chinese", "2024-01-15", "报告", "报告"),
        ("add the Date", "French", "2024-01-15", "报告", "2024-01-15+报告"),
    ],
)
def test_a_date_that_the_rules_want_is_added(rules, language, modified, reply, stem, propose):
    metadata = {"modified": modified}
    name = propose(reply, custom_prompt=rules, language=language, file_metadata=metadata)
    assert name == f"{stem}.txt"


@pytest.mark.parametrize(
    ("name", "options", "expected"),
    [
        ("song.MP3", {}, r"音频_011510\d\d\.mp3"),
        ("song.mp3", {"language": "English", "keep_extension": False}, r"MP3_011510\d\d"),
        ("a.txt", {"language": "english"}, r"文件_011510\d\d\.txt"),
        ("g.\u202etxt", {"language": "English"}, r"TXT_011510\d\d\.\u202etxt"),
        ("h.a:b", {"language": "English"}, r"A_B_011510\d\d\.a:b"),
        ("i.<?>", {"language": "English", "keep_extension": False}, r"011510\d\d"),
    ],
)
def test_a_file_with_nothing_to_read_is_named_for_its_type(name, options, expected, propose, file):
    assert re.fullmatch(expected, propose("not asked", path=file(name, ""), **options))


@pytest.mark.parametrize(
    ("extension", "word"),
    [
        ("jpg", "照片"),
        ("png", "图片"),
        ("gif", "动图"),
        ("tiff", "文件"),
        ("pdf", "PDF文档"),
        ("doc", "Word文档"),
        ("xlsx", "Excel表格"),
        ("pptx", "PPT演示"),
        ("mov", "视频"),
        ("mkv", "文件"),
    ],
)
def test_a_file_that_cannot_be_read_is_named_for_its_type(extension, word, propose, tmp_path):
    name = propose("not asked", path=str(tmp_path / f"gone.{extension}"))
    assert re.fullmatch(rf"{word}_011510\d\d\.{extension}", name)


def test_a_failing_model_gives_a_time_stamp_with_the_extension_as_written(propose, log):
    assert re.fullmatch(r"文件_011510\d\d\.TXT", propose(401, keep_extension=False))
    assert re.fullmatch(r"File_011510\d\d\.TXT", propose(401, language="English"))
    assert log.at("error")[0].startswith("生成文件名时出错: Error code: 401")


def test_a_rate_limit_is_waited_out(propose):
    assert propose(429, 429, "Budget") == "Budget.txt"


def test_a_plain_text_client_is_understood(ollama, server, file):
    server.script("No change", "Budget")
    assert ai.rename_file_by_content(file(), ollama, "", True) == "Budget.txt"
