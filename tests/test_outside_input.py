"""What comes from outside, model replies and the bytes of documents, held to the module's promises.

Each reader keeps the inputs that once broke it, and meets a bounded run of random ones.
"""

import json
import math
import random
import re
from pathlib import Path

import pytest
from langchain_core.runnables import RunnableLambda

from fakes.documents import FIXTURES, write_docx, write_epub, write_pptx, write_xls, write_xlsx
from fakes.pdfs import text_pdf
from fakes.pictures import picture_of
from fakes.plans import entries_by_category, plan_named
from lib import ai


@pytest.fixture(autouse=True)
def quiet(log):
    """Keeps the log's lines, which quote damaged replies, away from the test report."""


# The raw material of hostile replies: syntax the parsers look for, and what text can hold.
PIECES = [
    *["```", "```json\n", "{", "}", "[", "]", '"', "'", ":", "：", ",", "\n", "\r\n", " ", "."],
    *["\0", "\x1b", "\x7f", "\x85", "\u2028", "\u202e", "\u200f", "\ufeff", "\u0301", "😀", "İ"],
    *["\ud83d", "\ude00", "\udcff", "\\ud83d", "<think>", "</think>", "<thinking>", "null"],
    *['"category"', '"subcategory"', '"confidence"', "Category", "子类别", "主要分类", "类别1"],
    *["文件名：", "Filename:", "结果：", "1. ", "- ", "0.9", "1.2.3", "1e999", "NaN", "85%", "/"],
    *["\\", "..", "财务", "Report", "a" * 40, "{content}", "<p>", "<script>", "<![", "&#0;"],
]


def hostile_text(rng, most=30):
    def piece():
        if rng.random() < 0.8:
            return rng.choice(PIECES)
        return "".join(chr(rng.randrange(0x110000)) for _ in range(rng.randrange(1, 6)))

    return "".join(piece() * rng.choice([1, 1, 1, 2, 50]) for _ in range(rng.randrange(most)))


def damaged(rng, text):
    """The text, or the text with hostile text put in at a random place."""
    cut = rng.randrange(len(text) + 1)
    return rng.choice([text, text[:cut] + hostile_text(rng, 3) + text[cut:]])


def hostile_json(rng, keys):
    """An object of the given keys and odd values, as text, perhaps damaged."""
    values = [None, 7, 1e308, float("nan"), [], {"a": 1}, "\ud83d", "a\udcffb", "😀", " "]
    fields = {rng.choice(keys): rng.choice([*values, hostile_text(rng, 4)]) for _ in range(4)}
    return damaged(rng, json.dumps(fields, ensure_ascii=rng.random() < 0.5))


def mutated(rng, data):
    """The bytes with a few bits flipped, pieces cut out or repeated, or the end cut off."""
    data = bytearray(data)
    for _ in range(rng.randrange(1, 8)):
        at = rng.randrange(len(data) or 1)
        change = rng.randrange(4)
        if change == 0:
            data[at : at + 1] = bytes([rng.randrange(256)])
        elif change == 1:
            del data[at : at + rng.randrange(1, 200)]
        elif change == 2:
            data[at:at] = data[at : at + rng.randrange(1, 64)] * rng.randrange(2, 20)
        else:
            del data[at:]
    return bytes(data)


def answering(reply):
    """A client that gives `reply` to every request."""
    return RunnableLambda(lambda _: reply)


def has_lone_surrogate(text):
    return any(0xD800 <= ord(character) < 0xE000 for character in text)


@pytest.mark.parametrize(
    ("reply", "category", "subcategory"),
    [
        ('{"category": "\\ud83d财务", "subcategory": "\\ude00发票"}', "财务", "发票"),
        ('{"category": "\\ud83d\\ude00 照片"}', "😀 照片", "f\udcff"),
    ],
)
def test_a_folder_reply_names_only_folders_that_a_disk_takes(reply, category, subcategory):
    # The default subcategory is the folder's own name, which may well be undecodable.
    record = ai.classify_folder("f\udcff", answering(reply))
    assert (record.category, record.subcategory) == (category, subcategory)


def test_random_folder_replies():
    rng = random.Random(3)
    for _ in range(300):
        reply = hostile_json(rng, ["category", "subcategory", "confidence"])
        record = ai.classify_folder("f", answering(rng.choice([reply, hostile_text(rng)])))
        assert not has_lone_surrogate(record.category + record.subcategory), record
        assert isinstance(record.confidence, float)


GROUPED = {"甲": [f"n{number}" for number in range(11)]}


@pytest.mark.parametrize(
    ("reply", "groups"),
    [
        ("{" * 1_000_000, {"其他文件": GROUPED["甲"]}),  # Minutes, if searched from each brace.
        ("}" * 1000 + "{" * 1_000_000, {"其他文件": GROUPED["甲"]}),
        (f"plan: {json.dumps({'aggregation_plan': GROUPED})} {'{' * 200_000}", GROUPED),
    ],
)
def test_an_aggregation_reply_is_read_in_one_pass(reply, groups):
    plan = ai.intelligent_aggregate_categories(plan_named(*GROUPED["甲"]), answering(reply))
    assert entries_by_category(plan) == groups


def test_random_aggregation_replies():
    rng = random.Random(4)
    names = [f"n{number}" for number in range(11)]
    for _ in range(200):
        groups = {hostile_text(rng, 3): rng.sample(names, 4) for _ in range(3)}
        plan = json.dumps({"aggregation_plan": groups}, ensure_ascii=False)
        reply = rng.choice([damaged(rng, plan), hostile_text(rng)])
        plan = ai.intelligent_aggregate_categories(plan_named(*names), answering(reply))
        assert sorted(sum(entries_by_category(plan).values(), [])) == sorted(names)


def test_random_replies_are_cleaned_to_a_text():
    rng = random.Random(1)
    for _ in range(500):
        assert isinstance(ai.clean_llm_response(hostile_text(rng)), str)


def test_random_classification_replies(clock):
    rng = random.Random(2)
    keys = ["category", "subcategory", "confidence", "Category", "Description", "Confidence"]
    for _ in range(100):
        replies = iter([damaged(rng, hostile_json(rng, keys)) for _ in range(3)])
        model = RunnableLambda(lambda _, replies=replies: next(replies))
        record = ai.classify_document(
            hostile_text(rng, 5), model, language=rng.choice(["Chinese", "English"])
        )
        assert not has_lone_surrogate(record.category + record.subcategory), record
        assert math.isfinite(record.confidence), record


def test_random_matching_and_similarity_replies():
    rng = random.Random(5)
    for _ in range(300):
        reply = hostile_text(rng)
        assert isinstance(ai.match_existing_categories("正文", ["甲", "乙"], answering(reply)), str)
        ai._similarity_cache.clear()
        assert ai.are_categories_similar("财务报表", "会议纪要", answering(reply)) in (True, False)
        assert all(0 <= value <= 1 for value in ai._similarity_cache.values()), reply


def test_random_renaming_replies(tmp_path, clock):
    rng = random.Random(6)
    path = tmp_path / "old name.txt"
    path.write_text("Minutes of the budget meeting", encoding="utf-8")
    for _ in range(200):
        reply = rng.choice([hostile_text(rng), damaged(rng, "文件名：2024-01-15_会议纪要.docx")])
        name = ai.rename_file_by_content(
            str(path), answering(reply), "", False, "加上日期", keep_extension=rng.random() < 0.5
        )
        assert re.fullmatch(r"[^./\\\0-\x1f\x7f-\x9f][^/\\\0-\x1f\x7f-\x9f]*", name), name
        assert not has_lone_surrogate(name), name


def test_random_category_names_match_only_what_exists():
    rng = random.Random(7)
    for _ in range(300):
        existing = {hostile_text(rng, 3): {"files": [{"original_path": "a"}]} for _ in range(4)}
        name = rng.choice(
            [hostile_text(rng, 4), rng.choice(list(existing)) + rng.choice(["文件", "类"])]
        )
        assert ai._match_existing_category(name, existing) in [name, *existing]


@pytest.mark.parametrize("kind", ["doc", "ppt", "mobi", "azw3"])
def test_random_damage_to_books_and_legacy_office_files(kind, tmp_path, temp_folder):
    rng = random.Random(kind)
    original = (FIXTURES / f"sample.{kind}").read_bytes()
    path = tmp_path / f"damaged.{kind}"
    extract = getattr(ai, f"extract_{'mobi' if kind == 'azw3' else kind}_content")
    for _ in range(100):
        path.write_bytes(mutated(rng, original))
        text, method = extract(str(path))
        assert isinstance(text, str) and isinstance(method, str)
    assert not any(temp_folder.iterdir())


def test_random_damage_to_an_epub(tmp_path):
    rng = random.Random(8)
    original = Path(write_epub(tmp_path / "a.epub", "第一章 " * 50, "<p>two</p>")).read_bytes()
    path = tmp_path / "damaged.epub"
    for _ in range(200):
        path.write_bytes(mutated(rng, original))
        text, method = ai.extract_epub_content(str(path))
        assert isinstance(text, str) and isinstance(method, str)


@pytest.fixture
def samples(tmp_path):
    """A small valid file of each kind that the loader reads, as bytes by extension."""
    text = "The orchard sold four hundred crates of apples this autumn. " * 3
    folder = tmp_path / "samples"
    folder.mkdir()
    paths = [
        write_docx(folder / "a.docx", text, table=[["a", "b"]]),
        write_xlsx(folder / "a.xlsx", [["报告", 1, 2.5]], text),
        write_xls(folder / "a.xls", [["报告", 1, 2.5]]),
        write_pptx(folder / "a.pptx", text),
        write_epub(folder / "a.epub", text),
        *(str(FIXTURES / f"sample.{kind}") for kind in ["doc", "ppt", "mobi", "azw3"]),
    ]
    found = {Path(path).suffix: Path(path).read_bytes() for path in paths}
    found[".pdf"] = text_pdf(text)
    found[".png"] = picture_of("Invoice 2024")
    found[".html"] = f"<html><script>x</script><p>{text}</p></html>".encode()
    found[".txt"] = text.encode()
    return found


def test_random_damage_to_documents_of_every_kind(samples, tmp_path, temp_folder):
    rng = random.Random(9)
    kinds = sorted(samples)
    for number in range(150):
        extension = rng.choice(kinds)
        data = samples[rng.choice([extension, rng.choice(kinds)])]
        path = (
            tmp_path / f"{rng.choice(['a', ' ..', 'x\udcff', '名' * 70, '{a}'])}{number}{extension}"
        )
        path.write_bytes(mutated(rng, data) if rng.random() < 0.9 else rng.randbytes(300))
        documents = ai.load_document(str(path), is_local=True)
        assert len(documents) == 1, path
        assert documents[0].page_content.startswith(f"文件名：{path.stem}\n\n")
        path.unlink()
    assert not any(temp_folder.iterdir())


def test_random_markup_gives_its_text_or_the_tokenizers_error():
    rng = random.Random(10)
    for _ in range(300):
        html = hostile_text(rng, 60)
        try:
            text = ai._strip_html_tags(html)
        except AssertionError:  # The tokenizer's, for a "<!" that opens nothing it knows.
            assert "<!" in html
        else:
            assert isinstance(text, str)
