"""The type stub against the module that it describes."""

import ast
import importlib.util
import inspect
import os
import subprocess
import sys
import threading
import types
import typing
from pathlib import Path

import pytest

from lib import ai
from signatures import parameters_of, typed

STUB = Path(__file__).parents[1] / "lib" / "ai.pyi"
TREE = ast.parse(STUB.read_text(encoding="utf-8"))

# The one value that the module imports from its host and that is neither a module, a class nor a
# function, by which the rule below would know it.
HOST_OBJECTS = {"logger"}


def is_imported(name, value):
    """Whether the module took this value from a package or from the host, rather than making it."""
    if name in HOST_OBJECTS or isinstance(value, types.ModuleType):
        return True
    if typing.get_origin(value) is not None:  # The module's own type aliases.
        return False
    if isinstance(value, type) or inspect.isroutine(value):
        return value.__module__ != ai.__name__
    return False


def is_stub_only(node):
    """Records and aliases that exist only for type checking."""
    if isinstance(node, ast.TypeAlias):
        return True
    return isinstance(node, ast.ClassDef) and any(
        isinstance(decorator, ast.Name) and decorator.id == "type_check_only"
        for decorator in node.decorator_list
    )


def declared(body):
    """The names that a stub's body declares, with their nodes."""
    found = {}
    for node in body:
        if isinstance(node, ast.FunctionDef | ast.ClassDef):
            found[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            found[node.target.id] = node
        elif isinstance(node, ast.Assign):
            found.update((target.id, node) for target in node.targets)
    return found


DECLARED = {name: node for name, node in declared(TREE.body).items() if not is_stub_only(node)}
FUNCTIONS = {name: node for name, node in DECLARED.items() if isinstance(node, ast.FunctionDef)}
CLASSES = {name: node for name, node in DECLARED.items() if isinstance(node, ast.ClassDef)}
METHODS = {
    f"{class_name}.{name}": node
    for class_name, class_node in CLASSES.items()
    for name, node in declared(class_node.body).items()
    if isinstance(node, ast.FunctionDef)
}


def runtime(qualified_name):
    value = ai
    for part in qualified_name.split("."):
        value = getattr(value, part)
    return value


def test_the_stub_declares_every_name_that_the_module_binds_and_no_other():
    own = {
        name
        for name, value in vars(ai).items()
        if not name.startswith("__") and not is_imported(name, value)
    }
    missing, extra = sorted(own - set(DECLARED)), sorted(set(DECLARED) - own)
    assert not missing and not extra, (
        f"missing from the stub: {missing}; not in the module: {extra}"
    )


@pytest.mark.parametrize("name", [*FUNCTIONS, *METHODS])
def test_parameters_match_the_signature_of_the_module(name):
    node = FUNCTIONS.get(name) or METHODS[name]
    expected = [
        (p.name, p.kind, typed(p.default))
        for p in inspect.signature(runtime(name)).parameters.values()
    ]
    found = [(n, k, typed(d)) for n, k, d in parameters_of(node.args)]
    assert found == expected, f"{name}: the stub's parameters differ from the module's"


@pytest.mark.parametrize("name", CLASSES)
def test_classes_have_the_bases_methods_and_fields_of_the_module(name):
    node, cls = CLASSES[name], runtime(name)
    bases = [ast.unparse(base).rpartition(".")[2] for base in node.bases]
    assert bases == [base.__name__ for base in cls.__bases__ if base is not object]

    body = declared(node.body)
    function_type = type(ai.get_file_info)
    methods = {n for n, v in vars(cls).items() if isinstance(v, function_type)}
    assert {n for n, v in body.items() if isinstance(v, ast.FunctionDef)} == methods
    if hasattr(cls, "model_fields"):
        fields = {n for n, v in body.items() if isinstance(v, ast.AnnAssign)}
        assert fields == set(cls.model_fields)


def literal_values(annotation):
    """The values of a `Literal[...]` annotation."""
    assert isinstance(annotation, ast.Subscript) and ast.unparse(annotation.value) == "Literal"
    return ast.literal_eval(annotation.slice)


@pytest.mark.parametrize("name", ["ImageRecognitionMethod", "LLMType"])
def test_the_closed_sets_hold_the_values_of_the_module(name):
    assert literal_values(DECLARED[name].value) == typing.get_args(runtime(name))


# What `isinstance` can test of an annotation; the rest is left to the type checker.
CHECKABLE = {
    "bool": bool,
    "int": int,
    "str": str,
    "None": type(None),
    "list": list,
    "dict": dict,
    "set": set,
    "threading.Lock": type(threading.Lock()),
    "threading.RLock": type(threading.RLock()),
    "threading.local": threading.local,
}


def checkable_types(annotation):
    """The classes of which a value so annotated is an instance; None when that cannot be told."""
    if isinstance(annotation, ast.BinOp) and isinstance(annotation.op, ast.BitOr):
        left, right = checkable_types(annotation.left), checkable_types(annotation.right)
        return None if left is None or right is None else left + right
    if isinstance(annotation, ast.Subscript):
        annotation = annotation.value
    kind = CHECKABLE.get(ast.unparse(annotation))
    return None if kind is None else (kind,)


TYPED_GLOBALS = {
    name: kinds
    for name, node in DECLARED.items()
    if isinstance(node, ast.AnnAssign) and (kinds := checkable_types(node.annotation))
}


@pytest.mark.parametrize("name", TYPED_GLOBALS)
def test_globals_have_the_declared_type(name):
    assert isinstance(runtime(name), TYPED_GLOBALS[name])


@pytest.mark.skipif(not importlib.util.find_spec("mypy"), reason="needs mypy")
def test_the_type_checker_accepts_the_stub_and_the_examples_that_use_it(tmp_path):
    root = STUB.parents[1]
    # Named as files, the stub is `lib.ai`; as an import, the folder of sources would be.
    files = [STUB, *sorted((root / "examples").glob("*.py"))]
    # The packages and host modules that they import count as unknown: reading them all would take
    # half a minute.
    options = ["--strict", "--follow-imports=skip", "--allow-subclassing-any"]
    options += ["--explicit-package-bases", "--cache-dir", tmp_path, "--no-error-summary"]
    checked = subprocess.run(
        [sys.executable, "-m", "mypy", *options, *files],
        capture_output=True,
        text=True,
        cwd=root,
        env={**os.environ, "MYPYPATH": str(root / "host")},
    )
    assert checked.returncode == 0, checked.stdout + checked.stderr
