"""What a run adds to the model's own time, and how it scales with the number of files."""

import threading
import time
from concurrent.futures import ThreadPoolExecutor
from unittest import mock

from fakes.host import run_host
from fakes.listings import notes
from fakes.model_server import ModelServer, classification
from harness import Figure, time_ratio
from lib import ai, async_scanner

WORKERS = 8
MODES = {"standard": None, "priority": "按内容分类"}

# A process of its own, so that nothing before it has raised the peak. Prints it in KiB, twice.
PEAK_MEMORY = """
    import pathlib, re, sys
    from fakes.listings import entry
    from lib import ai

    files = [entry(path) for path in pathlib.Path(sys.argv[1]).glob("*.txt")]
    for batch in files[:100], files[100:]:
        ai.process_directory_with_custom_prompt_priority(
            batch, sys.argv[1], llm_type="builtin", max_workers=8, custom_prompt=sys.argv[2]
        )
        print(re.search(r"VmHWM:\\s*(\\d+)", pathlib.Path("/proc/self/status").read_text())[1])
"""


def organise(files, folder, **options):
    with mock.patch.object(async_scanner.cache_manager, "_results", {}):
        plan = ai.process_directory_with_custom_prompt_priority(
            files, str(folder), max_workers=WORKERS, confidence_threshold=0, **options
        )
    assert not plan["unclassified"]


def against_a_bare_pool(files, folder, prompt):
    """The pool sends the very messages that the run sent, also with one client for each thread."""
    with ModelServer() as server:
        server.script(lambda _: time.sleep(0.1) or classification("文档"))
        model = {"llm_type": "custom", "api_base": server.api_base, "api_key": "key"}
        own = threading.local()

        def connect():
            own.client = ai.create_llm(**model)

        def bare_pool():
            conversations = [request.json["messages"] for request in server.requests[: len(files)]]
            with ThreadPoolExecutor(WORKERS, initializer=connect) as pool:
                list(pool.map(lambda messages: own.client.invoke(messages), conversations))

        return time_ratio(
            lambda: organise(files, folder, custom_prompt=prompt, **model), bare_pool, rounds=3
        )


def time_per_file_at_ten_times_the_size(files, folder, prompt):
    def run(batch):
        return lambda: organise(batch, folder, custom_prompt=prompt, llm_type="builtin")

    return time_ratio(run(files), run(files[: len(files) // 10]), rounds=2) / 10


def peak_kilobytes_per_file(files, folder, prompt):
    before, after = map(int, run_host(PEAK_MEMORY, folder, prompt or "", check=True).stdout.split())
    return (after - before) * 1.024 / (len(files) - 100)


def figures(folder):
    files = notes(folder, 10_000)
    for mode, prompt in MODES.items():
        yield Figure(
            f"{mode} run: 400 files, 8 workers, 100 ms model / bare pool",
            against_a_bare_pool(files[:400], folder, prompt),
            at_most=1.10,
        )
        yield Figure(
            f"{mode} run: time per file at 10,000 / at 1,000",
            time_per_file_at_ten_times_the_size(files, folder, prompt),
            at_most=1.2,
        )
        yield Figure(
            f"{mode} run: growth of peak memory, KB per file",
            peak_kilobytes_per_file(files, folder, prompt),
            at_most=5,
        )
