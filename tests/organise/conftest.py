import threading

import pytest

from lib import ai, local_model


@pytest.fixture
def organise(server, tmp_path):
    """The host's entry, by default in the standard mode, on the scripted service and without
    aggregation. The output folder is `tmp_path / "out"`."""

    def call(files, **options):
        defaults = {
            "llm_type": "custom",
            "api_base": server.api_base,
            "api_key": "sk-secret",
            "enable_aggregation": False,
        }
        return ai.process_directory_with_custom_prompt_priority(
            files, str(tmp_path / "out"), **{**defaults, **options}
        )

    return call


@pytest.fixture(params=[None, "按内容分类"], ids=["standard", "priority"])
def prompt(request):
    """The custom prompt that selects each mode."""
    return request.param


@pytest.fixture
def client_creation(monkeypatch):
    """`client_creation(hook)`: calls `hook(thread name)` before each built-in client is made."""
    create = local_model.create_local_llm

    def install(hook):
        def create_after_hook(temperature):
            hook(threading.current_thread().name)
            return create(temperature)

        monkeypatch.setattr(local_model, "create_local_llm", create_after_hook)

    return install


@pytest.fixture
def on_log(log, monkeypatch):
    """`on_log(level, start, action)`: calls `action()` after each such line, on its thread."""

    def install(level, start, action):
        record = getattr(log, level)

        def write(line):
            record(line)
            if line.startswith(start):
                action()

        monkeypatch.setattr(log, level, write)

    return install
