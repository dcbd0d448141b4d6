"""The API reference against the module that it describes."""

import ast
import inspect
import re
from pathlib import Path

import pytest

from lib import ai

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


def parameters(arguments):
    """Names, kinds and defaults of a parsed parameter list, in order."""
    kind = inspect.Parameter
    positional = arguments.posonlyargs + arguments.args
    defaults = [inspect.Parameter.empty] * (len(positional) - len(arguments.defaults))
    defaults += [ast.literal_eval(default) for default in arguments.defaults]
    found = [
        (a.arg, kind.POSITIONAL_OR_KEYWORD, d) for a, d in zip(positional, defaults, strict=True)
    ]
    if arguments.vararg:
        found.append((arguments.vararg.arg, kind.VAR_POSITIONAL, kind.empty))
    for argument, default in zip(arguments.kwonlyargs, arguments.kw_defaults, strict=True):
        value = kind.empty if default is None else ast.literal_eval(default)
        found.append((argument.arg, kind.KEYWORD_ONLY, value))
    if arguments.kwarg:
        found.append((arguments.kwarg.arg, kind.VAR_KEYWORD, kind.empty))
    return found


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
    real = inspect.signature(getattr(ai, name))
    assert parameters(DOCUMENTED[name]) == [
        (parameter.name, parameter.kind, parameter.default)
        for parameter in real.parameters.values()
    ]
