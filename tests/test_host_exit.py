"""A host that exits while threads are still inside the module exits cleanly."""

import pytest

from fakes.host import run_host

# Importing is slow, so the host does it once and forks a process for each try.
HOST = """
    import contextlib, os, sys, time
    from lib import ai, local_model

    class SlowShutdown:
        def __del__(self, sleep=time.sleep):
            sleep(0.05)  # Lets the abandoned threads wake while the interpreter is going down.

    # Waits before each answer, as a thread abandoned in a real classification waits on the
    # model: threads that were answered at once would spin, and hold up every other thread.
    class Thinking(local_model.LocalModelLLMWrapper):
        def _call(self, *args, **kwargs):
            time.sleep(0.01)
            return super()._call(*args, **kwargs)

    def classify_for_ever():
        model = Thinking()
        while True:
            ai.safe_classify_document("合同", model)

    def exit_under_load():
        sys.modules["slow"] = SlowShutdown()
        for _ in range(4):
            with contextlib.suppress(TimeoutError):
                ai._classify_with_hard_timeout(classify_for_ever, 0.02)
        sys.exit(0)

    for _ in range(10):
        child = os.fork() or exit_under_load()
        print(os.waitstatus_to_exitcode(os.waitpid(child, 0)[1]), flush=True)
"""


def test_exit_with_abandoned_guard_threads():
    host = run_host(HOST)
    assert host.stdout.split() == ["0"] * 10, host.stderr


# Each road runs on a daemon thread of the host, which exits while the road is busy.
ROADS = {
    "standard": "ai.process_directory(files(40), out, llm_type='builtin', is_local=True)",
    "priority": "ai.process_directory_with_custom_prompt_priority("
    "files(40), out, custom_prompt='按内容分类', llm_type='builtin', is_local=True)",
    "rename": "ai.rename_files_batch([f['file_path'] for f in files(40)], "
    "ai.create_llm('builtin'), api_key='', is_local=True)",
    "folders": "ai.process_folder_classification(folders(40), out, llm_type='builtin')",
    "loading": "[ai.load_document_with_timeout(f['file_path']) for f in files(40)]",
}

HOST_OF_A_ROAD = """
    import os, random, sys, tempfile, threading, time
    from lib import ai

    scratch = tempfile.mkdtemp()
    out = os.path.join(scratch, "out")

    def files(count):
        entries = []
        for number in range(count):
            path = os.path.join(scratch, f"note{number}.txt")
            with open(path, "w") as file:
                file.write(f"会议纪要 {number}")
            entries.append({"file_path": path, "file": os.path.basename(path)})
        return entries

    def folders(count):
        for number in range(count):
            os.makedirs(os.path.join(scratch, "tree", f"folder{number}"), exist_ok=True)
        return ai.scan_folder_structure(os.path.join(scratch, "tree"))

    def road():
        while True:
            ROAD

    for attempt in range(6):
        if child := os.fork():
            print(os.waitstatus_to_exitcode(os.waitpid(child, 0)[1]), flush=True)
            continue
        random.seed(attempt)
        threading.Thread(target=road, daemon=True).start()
        time.sleep(random.uniform(0.05, 0.5))
        sys.exit(0)
"""


@pytest.mark.parametrize("road", ROADS)
def test_exit_in_the_middle_of_a_road(road):
    host = run_host(HOST_OF_A_ROAD.replace("ROAD", ROADS[road]))
    assert host.stdout.split() == ["0"] * 6, host.stderr[-2000:]
