"""What batch renaming adds to the model calls that it cannot do without."""

import threading
import time
from concurrent.futures import ThreadPoolExecutor

from fakes.model_server import ModelServer
from harness import Figure, time_ratio
from lib import ai

FILES, WORKERS, MODEL_SECONDS = 200, 8, 0.1


def figures(folder):
    paths = [folder / f"scan {number}.txt" for number in range(FILES)]
    for path in paths:
        path.write_text(f"Minutes of the meeting on {path.stem}.\n" * 100)

    with ModelServer() as server:
        server.script(lambda request: time.sleep(MODEL_SECONDS) or "meeting-minutes")

        def new_client():
            return ai.create_llm("custom", "model", server.api_base, "key")

        def batch():
            results = ai.rename_files_batch(
                list(map(str, paths)),
                host_client,
                "key",
                False,
                max_workers=WORKERS,
                api_base=server.api_base,
            )
            assert all(result["status"] == "success" for result in results)

        def bare_pool():
            """Sends the very messages of a batch, with one client for each thread."""
            own = threading.local()
            with ThreadPoolExecutor(
                WORKERS, initializer=lambda: setattr(own, "client", new_client())
            ) as pool:
                list(pool.map(lambda messages: own.client.invoke(messages), conversations))

        host_client = new_client()
        batch()
        conversations = [request.json["messages"] for request in server.requests]
        ratio = time_ratio(batch, bare_pool, rounds=3)

    name = f"Renaming {FILES} files with {WORKERS} workers / a bare thread pool"
    yield Figure(name, ratio, at_most=1.10)
