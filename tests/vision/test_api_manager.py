"""The two recognisers that leave the request to the host when it has an API manager."""

import functools
from unittest import mock

import pytest

from lib import ai

FALLING_BACK = "⚠️ api_manager 导入失败，使用备用方案"


@pytest.fixture(params=["moonshot", "online_model"])
def service(request):
    return request.param


@pytest.fixture
def recognize(service, image, server):
    settings = [server.api_base, "eyes"] if service == "online_model" else []
    server.script("the module's own answer")
    function = getattr(ai, f"recognize_image_with_{service}")
    return functools.partial(function, image, "key", *settings)


@pytest.fixture
def manager(service, host_module):
    function = mock.Mock()
    host_module("lib.api_manager", **{f"safe_{service}_recognize": function})
    return function


@pytest.mark.parametrize("result", [" never cut ", None])
def test_its_result_comes_back_unchanged(result, recognize, manager, server, log):
    manager.return_value = result
    assert recognize(max_chars=2) == result
    manager.assert_called_once_with(*recognize.args, 2)
    assert not server.requests and not log.at("warning")


def test_its_errors_reach_the_caller(recognize, manager, server):
    manager.side_effect = [ValueError("busy"), b"no text"]
    with pytest.raises(ValueError, match="busy"):
        recognize()
    with pytest.raises(TypeError, match="Expected unicode, got bytes"):
        recognize()
    assert not server.requests


def test_any_import_failure_selects_the_modules_own_request(recognize, manager, host_module, log):
    manager.side_effect = ImportError
    assert recognize() == "the module's own answer"
    host_module("lib.api_manager", something_else=1)
    assert recognize() == "the module's own answer"
    host_module("lib.api_manager")
    assert recognize() == "the module's own answer"
    assert log.at("warning") == [FALLING_BACK] * 3
