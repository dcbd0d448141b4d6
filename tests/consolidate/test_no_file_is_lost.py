"""Random plans meet random answers of the model."""

import copy
import functools
import json
import random
import re

import pytest

from fakes.model_server import DROP, GARBAGE
from fakes.plans import entries_by_category, plan_from
from lib import ai

SYLLABLES = ["", " ", "-", ", ", "报告", "甲", "乙", "丙", "Data", "qq", "7", "İ", "{x}", "😀"]
FAILURES = [401, 429, 500, GARBAGE, DROP, "", "不知道", "{...}", '{"aggregation_plan": 7}']


def random_name(rng):
    return "".join(rng.choices(SYLLABLES, k=rng.randint(1, 3)))


def random_plan(rng, size):
    def entries():
        return [{"original_path": rng.random()} for _ in range(rng.randint(0, 3))]

    names = [random_name(rng) for _ in range(size)]
    outline = {
        name: {subcategory: entries() for subcategory in rng.choices(names, k=rng.randint(0, 3))}
        for name in names
    }
    return plan_from(outline, unclassified=entries())


def random_answer(rng, names, request):
    def members():
        if rng.random() < 0.1:
            return rng.choice([None, 7, rng.choice(names), [None], [[]], dict.fromkeys(names)])
        return rng.choices([*names, "invented"], k=rng.randint(0, len(names)))

    if rng.random() < 0.2:
        return rng.choice(FAILURES)
    if "aggregation_plan" not in request.prompt:
        return f"{rng.random():.2f}"
    main_names = rng.choices([*names, "Work", "../Work", "..\\Work", "..", "C:\\"], k=5)
    return json.dumps({"aggregation_plan": {name: members() for name in main_names}})


def identities(plan):
    return sorted(map(id, sum(entries_by_category(plan).values(), plan["unclassified"])))


def merge(rng, plan, client):
    return ai.merge_similar_categories(plan, rng.uniform(0.5, 1), client)


def aggregate(rng, plan, client):
    language = rng.choice(["Chinese", "English"])
    return ai.intelligent_aggregate_categories(plan, client, rng.randint(0, 3), language)


# Merging asks about every pair, so its plans are small; aggregation alone gets several batches.
@pytest.mark.parametrize(("steps", "size"), [([merge, aggregate], 12), ([aggregate], 200)])
def test_every_entry_stays_exactly_once(steps, size, chat, ollama, server):
    for seed in range(45):
        rng = random.Random(seed)
        plan = given = random_plan(rng, rng.randint(1, size))
        untouched = copy.deepcopy(given)
        server.script(functools.partial(random_answer, rng, list(given["categories"])))
        for step in steps:
            plan = step(rng, plan, [chat, ollama, None][seed % 3])
            assert identities(plan) == identities(given), seed
        assert given == untouched, seed
        assert not any(re.search(r"[/\\:]|\.\.", name) for name in plan["categories"]), seed
