"""How Word, Excel and PowerPoint are started, kept from doing harm, and ended."""

import sys
import time
from concurrent.futures import ThreadPoolExecutor
from unittest import mock

import pytest

from fakes.office import MACROS_ALLOWED, Node, document, presentation, workbook
from lib import ai

POWERPOINT = "PowerPoint.Application"
PROGRAMS = {
    "doc": "Word.Application",
    "xlsx": "Excel.Application",
    "xls": "Excel.Application",
    "pptx": POWERPOINT,
    "ppt": POWERPOINT,
}


@pytest.fixture
def extract(office, unreadable):
    """Returns the method by which a file that only Office can read was read."""
    office.content = {**document("text"), **workbook("text"), **presentation(["text"])}
    return lambda kind: getattr(ai, f"extract_{kind}_content")(unreadable)[1]


def names(calls):
    return [call.split("(")[0] for call in calls if "(" in call]


@pytest.mark.parametrize("kind", ["doc", "xlsx", "xls"])
def test_word_and_excel_get_a_hidden_process_without_macros(kind, extract, office, unreadable):
    users_own = office.attach(PROGRAMS[kind])
    assert extract(kind) == "win32com"
    assert office.calls == [
        "CoInitialize()",
        f"DispatchEx({PROGRAMS[kind]})",
        "Visible=False",
        "AutomationSecurity=3",
        f"Open({unreadable})",
        "Close(False)",
        "Quit()",
        "CoUninitialize()",
    ]
    assert users_own.alive and users_own.Visible and not office.outlived_com


@pytest.mark.parametrize("kind", ["pptx", "ppt"])
def test_powerpoint_opens_a_copy_without_window_or_macros(kind, extract, office, unreadable):
    assert extract(kind) == "win32com"
    assert office.calls == [
        "CoInitialize()",
        f"Dispatch({POWERPOINT})",
        "AutomationSecurity=3",
        f"Open({unreadable}, ReadOnly=True, Untitled=True, WithWindow=False)",
        "AutomationSecurity=1",
        "Close()",
        "Quit()",
        "CoUninitialize()",
    ]
    assert not office.outlived_com


@pytest.mark.parametrize("failing", [[], ["Open"], ["Close"]])
def test_the_users_powerpoint_is_left_as_it_was(failing, extract, office):
    users_own, unsaved_work = office.attach(POWERPOINT), Node()
    users_own.AutomationSecurity = 2
    users_own.Presentations.members.append(unsaved_work)
    office.fail(*failing)
    extract("ppt")
    assert users_own.alive and users_own.Visible and users_own.AutomationSecurity == 2
    assert unsaved_work in users_own.Presentations.members


@pytest.mark.parametrize("kind", PROGRAMS)
@pytest.mark.parametrize(
    ("failing", "calls_after"),
    [
        (["CoInitialize"], []),
        (["Dispatch"], ["CoUninitialize"]),
        (["AutomationSecurity"], ["Quit", "CoUninitialize"]),
        (["Open"], ["Quit", "CoUninitialize"]),
        (["Close", "Quit", "CoUninitialize"], ["Quit", "CoUninitialize"]),
        (["Quit"], ["CoUninitialize"]),
        (["CoUninitialize"], []),
    ],
)
def test_every_failure_is_cleaned_up_after(kind, failing, calls_after, extract, office, log):
    office.fail(*failing)
    assert extract(kind) == "处理建议"
    failed = next(n for n, call in enumerate(office.calls) if call.startswith(failing[0]))
    assert names(office.calls[failed + 1 :]) == calls_after
    assert not office.outlived_com and not office.macros_ran

    level, prefix = "debug", f"win32com处理{kind.upper()}失败"
    if kind == "ppt":
        level, prefix = "info", "⚠️  win32com 处理 PPT 失败"
    refusals = [line for line in log.lines if "refused" in line[1]]
    assert refusals == [(level, f"{prefix}: {failing[0]} refused")]


@pytest.mark.parametrize("kind", PROGRAMS)
def test_without_the_com_client_com_is_not_initialised(kind, extract, office, monkeypatch):
    monkeypatch.setattr(ai, "HAS_WIN32COM", True)
    monkeypatch.setitem(sys.modules, "win32com.client", None)
    assert extract(kind) == "处理建议"
    assert not office.calls


@pytest.mark.parametrize("kind", PROGRAMS)
def test_a_file_that_opens_but_cannot_be_read_is_closed(kind, extract, office):
    office.content = {}
    assert extract(kind) == "处理建议"
    assert names(office.calls[-3:]) == ["Close", "Quit", "CoUninitialize"]
    assert not office.outlived_com


@pytest.mark.parametrize("kind", ["doc", "ppt"])
def test_an_interrupt_leaves_no_program_running(kind, extract, office):
    office.before["Open"] = mock.Mock(side_effect=KeyboardInterrupt)
    with pytest.raises(KeyboardInterrupt):
        extract(kind)
    assert names(office.calls[-2:]) == ["Quit", "CoUninitialize"]
    assert not ai._POWERPOINT_LOCK.locked()


def test_threads_share_powerpoint_without_enabling_macros_or_quitting_early(extract, office):
    first = office.attach(POWERPOINT)
    office.before[""] = lambda: time.sleep(0.001)  # Lets the others in at every call.
    with ThreadPoolExecutor(8) as pool:
        assert set(pool.map(extract, ["ppt"] * 32)) == {"win32com"}
    assert not office.macros_ran and not office.running
    assert first.AutomationSecurity == MACROS_ALLOWED


def test_a_powerpoint_that_is_stuck_in_another_thread_is_given_up(extract, office, monkeypatch):
    held_for_good = mock.Mock(acquire=lambda timeout: False)
    monkeypatch.setattr(ai, "_POWERPOINT_LOCK", held_for_good)
    assert extract("ppt") == "处理建议"
    assert names(office.calls) == ["CoInitialize", "CoUninitialize"]
    assert not held_for_good.release.called


@pytest.mark.parametrize("kind", ["pptx", "ppt"])
def test_a_powerpoint_kept_busy_at_the_end_is_left_running_with_the_slides_read(
    kind, office, unreadable, monkeypatch
):
    office.content = presentation(["kept"])
    free_then_held = mock.Mock(acquire=mock.Mock(side_effect=[True, False]))
    monkeypatch.setattr(ai, "_POWERPOINT_LOCK", free_then_held)
    result = getattr(ai, f"extract_{kind}_content")(unreadable)
    assert result == ("幻灯片 1:\nkept", "win32com")
    assert names(office.calls)[-2:] == ["Close", "CoUninitialize"]
    assert office.running[POWERPOINT].alive and not office.outlived_com
    assert free_then_held.release.call_count == 1


@pytest.mark.parametrize("kind", PROGRAMS)
def test_a_broken_pywin32_is_the_callers_to_see(kind, unreadable, tmp_path, monkeypatch):
    (tmp_path / "win32com.py").write_text("raise OSError('no DLL')")
    monkeypatch.syspath_prepend(tmp_path)
    monkeypatch.setattr(ai, "HAS_WIN32COM", None)
    with pytest.raises(OSError, match="no DLL"):
        getattr(ai, f"extract_{kind}_content")(unreadable)
