"""The prompts as they go over the wire, against the transcripts beside this file."""

from pathlib import Path

import pytest

from lib import ai

NAME_ONLY = {"filename": True, "content": False}


@pytest.mark.parametrize("language", ["Chinese", "English"])
def test_prompts_on_the_wire(language, chat, server, clock):
    ai.classify_document("TEXT", chat, None, "NAME", {"filename": True}, language)
    ai.classify_document("TEXT", chat, "RULES", "NAME", NAME_ONLY, language)
    ai.match_existing_categories("TEXT", ["A", "B"], chat, "", "NAME", {"filename": True}, language)
    ai.match_existing_categories("TEXT", ["A", "B"], chat, "RULES", "NAME", NAME_ONLY, language)
    server.script("no JSON here")
    ai.classify_document("TEXT", chat, language=language)
    del server.requests[-3:-1]  # Only the last resort has a prompt of its own.
    transcript = "".join(request.transcript for request in server.requests)
    expected = Path(__file__).with_name(f"prompts_{language.lower()}.txt")
    assert transcript == expected.read_text(encoding="utf-8")


def test_ollama_gets_the_same_prompt_as_one_text(chat, ollama, server):
    for client in (chat, ollama):
        ai.classify_document("TEXT", client, language="english")
    system, user = server.requests[0].messages
    assert server.requests[1].prompt == f"System: {system}\nHuman: {user}"
    assert system.startswith("你是一个专业的文档分类专家")
