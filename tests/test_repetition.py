"""Doing the same work again and again leaves the process's objects, threads and files flat."""

import gc
import os
import threading
import time
from pathlib import Path

import pytest

from fakes import documents
from fakes.listings import notes
from fakes.model_server import classification
from fakes.pdfs import text_pdf
from lib import ai, async_scanner

ROUNDS = 12


def organise(folder, server, **options):
    files = notes(folder / "in", 4)
    ai.process_directory_with_custom_prompt_priority(
        files, str(folder / "out"), llm_type="custom", api_base=server.api_base,
        api_key="sk-secret", max_workers=2, **options,
    )  # fmt: skip


def organise_on_builtin_model(folder, server):
    files = notes(folder / "in", 4)
    ai.process_directory(files, str(folder / "out"), llm_type="builtin", is_local=True)


def load_each_format(folder, server):
    folder.mkdir()
    paths = [
        documents.write_docx(folder / "a.docx", "words"),
        documents.write_xlsx(folder / "a.xlsx", [["cell"]]),
        documents.write_pptx(folder / "a.pptx", "slide"),
        documents.write_epub(folder / "a.epub", "<p>chapter</p>"),
    ]
    Path(folder, "a.pdf").write_bytes(text_pdf("page"))
    Path(folder, "a.html").write_text("<p>page</p>")
    for path in [*paths, folder / "a.pdf", folder / "a.html"]:
        assert ai.load_document_with_timeout(str(path))


def rename(folder, server):
    paths = [file["file_path"] for file in notes(folder, 3)]
    model = ai.create_llm("custom", "test-model", server.api_base, "sk-secret")
    results = ai.rename_files_batch(
        paths, model, api_key="sk-secret", is_local=False, api_base=server.api_base
    )
    assert [result["status"] for result in results] == ["success"] * 3


def sort_folders(folder, server):
    for name in ("Invoices", "Photos"):
        (folder / "in" / name).mkdir(parents=True, exist_ok=True)
    found = ai.scan_folder_structure(str(folder / "in"))
    plan = ai.process_folder_classification(
        found, str(folder / "out"), llm_type="custom", api_base=server.api_base,
        api_key="sk-secret",
    )  # fmt: skip
    outcome = ai.move_or_copy_folders(plan, str(folder / "out"), is_copy=True)
    assert len(outcome["success"]) == 2, outcome


def consolidate(folder, server):
    model = ai.create_llm("custom", "test-model", server.api_base, "sk-secret")
    files = {"files": [{"original_path": "a", "filename": "a", "confidence": 0.9}]}
    plan = {
        "categories": {name: {"subcategories": {"general": files}} for name in "ABC"},
        "unclassified": [],
    }
    ai.merge_similar_categories(plan, llm=model)
    ai.intelligent_aggregate_categories(plan, model, max_categories=1)


ROADS = [
    organise,
    lambda folder, server: organise(folder, server, custom_prompt="按内容分类"),
    organise_on_builtin_model,
    load_each_format,
    rename,
    sort_folders,
    consolidate,
]


def end_idle_readers():
    """The reading processes that wait for work are a cache of a size that a road's concurrency
    sets, not a leak."""
    while ai._READING_PROCESSES:
        process, channel, lifeline, _ = ai._READING_PROCESSES.pop()
        channel.close()
        process.kill()
        process.wait()
        for held in lifeline:
            held.close()


def footprint():
    """The process's tracked objects, threads and open file descriptors."""
    end_idle_readers()
    gc.collect()
    return len(gc.get_objects()), threading.active_count(), len(os.listdir("/proc/self/fd"))


def settled(before, rounds=50):
    """The footprint once the threads that a road leaves to end by themselves have ended."""
    for _ in range(rounds):
        now = footprint()
        if now[1] <= before[1]:
            return now
        time.sleep(0.1)
    return now


@pytest.mark.skipif(not os.path.isdir("/proc/self/fd"), reason="counts descriptors in /proc")
@pytest.mark.parametrize("road", ROADS, ids=["standard", "priority", "builtin", "load", "rename",
                                             "folders", "consolidate"])  # fmt: skip
def test_repeating_a_road_leaves_the_process_flat(road, server, tmp_path, monkeypatch, clock):
    # The host's result cache keeps what it is given, which is not the module's to free.
    monkeypatch.setattr(async_scanner.cache_manager, "save_result", lambda key, record: None)
    server.script(
        lambda request: "0.9" if "相似" in request.prompt else classification("财务", "账目")
    )
    for round_number in range(ROUNDS + 3):
        if round_number == 3:  # Caches and lazy imports have filled by now.
            objects, threads, descriptors = before = settled(footprint())
        road(tmp_path / f"round{round_number}", server)
        server.requests.clear()
    after_objects, after_threads, after_descriptors = settled(before)

    assert after_threads <= threads
    assert after_descriptors <= descriptors
    # A leak of one client or one plan per round would be hundreds of objects each round.
    assert after_objects - objects < 40 * ROUNDS, (objects, after_objects)
