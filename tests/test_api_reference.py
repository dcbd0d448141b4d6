"""The API reference against the module that it describes."""

import ast
import inspect
import re
from pathlib import Path

import pytest

from lib import ai
from signatures import parameters_of, typed

REFERENCE = Path(__file__).parents[1] / "docs" / "api.md"


def documented_signatures():
    """Each signature of the reference's code blocks, as the `def` it would be in Python."""
    found = {}
    for block in re.findall(r"```python\n(.*?)```", REFERENCE.read_text(encoding="utf-8"), re.S):
        lines = [line.split("  #")[0].rstrip() for line in block.splitlines()]
        starts = [number for number, line in enumerate(lines) if re.match(r"\w+\(", line)]
        for start, end in zip(starts, [*starts[1:], len(lines)], strict=True):
            text = "\n".join(lines[start:end])
            definition = ast.parse(f"def {text}: ...").body[0]
            found[definition.name] = definition.args
    return found


DOCUMENTED = documented_signatures()


def test_every_public_function_and_class_is_documented():
    """With its signature, or, for classes and the crash handler's stand-ins, by its name."""
    named = set(re.findall(r"`(\w+)`", REFERENCE.read_text(encoding="utf-8")))
    made_here = [
        name
        for name, value in vars(ai).items()
        if not name.startswith("_") and getattr(value, "__module__", None) == ai.__name__
    ]
    assert [name for name in made_here if name not in DOCUMENTED and name not in named] == []


@pytest.mark.parametrize("name", sorted(DOCUMENTED))
def test_each_documented_signature_is_the_real_one(name):
    real = inspect.signature(getattr(ai, name)).parameters.values()
    documented = [(n, k, typed(d)) for n, k, d in parameters_of(DOCUMENTED[name])]
    assert documented == [(p.name, p.kind, typed(p.default)) for p in real]
