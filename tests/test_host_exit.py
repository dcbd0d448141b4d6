"""A host that exits while threads are still inside the module exits cleanly."""

from fakes.host import run_host

# Importing is slow, so the host does it once and forks a process for each try.
HOST = """
    import contextlib, os, sys, time
    from lib import ai

    class SlowShutdown:
        def __del__(self, sleep=time.sleep):
            sleep(0.05)  # Lets the abandoned threads wake while the interpreter is going down.

    def classify_for_ever():
        model = ai.create_llm("builtin")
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
