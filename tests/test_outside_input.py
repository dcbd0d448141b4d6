"""What comes from outside, model replies and the bytes of documents, held to the module's promises.

Each target has the inputs that once broke it, and a bounded run of random inputs with a fixed seed.
"""

import json
import random

import pytest
from langchain_core.runnables import RunnableLambda

from fakes.plans import entries_by_category, plan_named
from lib import ai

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
        ("{" * 200_000, {"其他文件": GROUPED["甲"]}),
        ("}" * 1000 + "{" * 200_000, {"其他文件": GROUPED["甲"]}),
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
