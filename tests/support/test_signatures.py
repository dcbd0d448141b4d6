import gc
import inspect
import pydoc
import re
import weakref

import pytest

from lib import ai


class Subclass(str):
    pass


@pytest.mark.parametrize(
    ("call", "parameter", "expected", "given"),
    [
        (lambda: ai.clean_llm_response(None), "response", "str", "NoneType"),
        (lambda: ai.clean_llm_response(Subclass()), "response", "str", "Subclass"),
        (lambda: ai.timeout_decorator(2.5), "timeout_seconds", "int", "float"),
        (lambda: ai.safe_file_operation(print, max_retries=True), "max_retries", "int", "bool"),
        (
            lambda: ai.match_existing_categories("", (), 1, 2),
            "existing_categories",
            "list",
            "tuple",
        ),
        (lambda: ai.match_existing_categories("", [], 1, None), "custom_prompt", "str", "NoneType"),
        (lambda: ai.classify_document("", 1, None, None, []), "reference_items", "dict", "list"),
        (lambda: ai.create_llm(api_key=b"sk-secret"), "api_key", "str", "bytes"),
    ],
)
def test_a_wrong_type_is_refused_before_anything_happens(call, parameter, expected, given, log):
    with pytest.raises(TypeError) as refusal:
        call()
    assert str(refusal.value) == (
        f"Argument '{parameter}' has incorrect type (expected {expected}, got {given})"
    )
    assert not log.lines


@pytest.mark.parametrize(
    "call",
    [
        lambda: ai.test_custom_api(api_key="sk-secret"),
        lambda: ai.test_custom_api("url", "sk-secret", "model", "extra"),
        lambda: ai.test_custom_api("url", "sk-secret", api_key="sk-secret"),
        lambda: ai.test_custom_api("url", "sk-secret", unknown="sk-secret"),
        lambda: ai.create_llm(api_key="sk-secret", temperature="1"),
    ],
)
def test_a_call_that_does_not_fit_is_refused_without_showing_the_key(call):
    with pytest.raises(TypeError) as refusal:
        call()
    assert "sk-secret" not in str(refusal.value)


def test_extra_arguments_are_passed_on():
    def echo(*args, **kwargs):
        return args, kwargs

    assert ai.retry_on_rate_limit(echo, 1, 2, args=3, max_retries=0) == ((1, 2), {"args": 3})
    assert ai.safe_file_operation(operation_func=echo) == ((), {})


def test_every_function_has_a_signature():
    for function in vars(ai).values():
        if type(function) is type(ai.create_llm):
            inspect.signature(function)
    assert str(inspect.signature(ai.retry_on_rate_limit)) == (
        "(func, *args, max_retries=3, base_delay=2, **kwargs)"
    )
    assert str(inspect.signature(ai.WatchdogTimer)) == "(timeout, callback=None)"
    assert ai.WatchdogTimer.start.__doc__ == "启动看门狗"


@pytest.mark.parametrize(
    ("function", "qualified_name"),
    [
        (ai.create_llm, "create_llm"),
        (ai._safe_classify_document_with_timeout, "wrapper"),
        (ai.timeout_decorator(5), "decorator"),
        (ai.WatchdogTimer.start, "WatchdogTimer.start"),
        (ai._NoOpLock.acquire, "_NoOpLock.acquire"),
    ],
)
def test_a_function_names_itself_as_a_python_function_does(function, qualified_name):
    name = qualified_name.split(".")[-1]
    assert (function.__name__, function.__qualname__) == (name, qualified_name)
    assert re.fullmatch(f"<function {qualified_name} at 0x[0-9a-f]+>", repr(function))
    assert inspect.isfunction(function) and not inspect.iscoroutinefunction(function)
    first_line = pydoc.render_doc(function, "%s", renderer=pydoc.plaintext).splitlines()[0]
    assert first_line == f"function {name} in module lib.ai"


def test_a_decorated_method_binds_and_a_cycle_through_it_is_collected():
    class Host:
        @ai.timeout_decorator()
        def identity(self):
            return self

    host = Host()
    assert host.identity() is host
    host.cycle = ai.timeout_decorator()(host.identity)
    alive = weakref.ref(host)
    del host
    gc.collect()
    assert alive() is None
