import time

import pytest

from fakes.host import within
from fakes.model_server import TRICKLE
from lib import ai, local_model


@pytest.mark.parametrize(
    ("answer", "success", "message"),
    [("hello", True, "连接测试成功"), ("", False, "API响应为空"), (401, False, "Error code: 401")],
)
def test_the_api_test_reports_what_the_endpoint_did(answer, success, message, server, log):
    server.script(answer)
    verdict = ai.test_custom_api(server.api_base, "sk-secret")
    assert verdict[0] is success and verdict[1].startswith(message)
    assert server.requests[0].messages == ["你是一个AI助手。", "你好"]
    assert log.at("warn") == (["API响应为空"] if answer == "" else [])
    assert "sk-secret" not in log.text


def test_an_endpoint_that_trickles_fails_the_test_after_two_minutes_a_request(server, clock):
    server.script(TRICKLE)
    started = time.time()
    assert within(20, ai.test_custom_api, server.api_base, "key") == (False, "Request timed out.")
    assert len(server.requests) == 2  # The client library tries once more.
    assert 2 * 120 <= time.time() - started < 2 * 120 + 60


def test_the_builtin_model_tests_itself(host_module):
    assert ai.test_custom_api("builtin://local", "") == local_model.test_builtin_model()
    host_module("lib.local_model", test_builtin_model=list)
    assert ai.test_custom_api("builtin://local", "") == (False, "Expected tuple, got list")


def test_the_reference_items_demonstration(capsys):
    ai.test_reference_items_functionality()
    name = "项目管理计划-2023年度"
    text = "这是一个关于项目管理的文档，包含了项目计划和执行细节。"
    rest = "'type': False, 'size': False, 'date': False, 'custom_prompt': ''"
    assert capsys.readouterr().out.split("\n\n") == [
        "参考项功能测试\n" + "=" * 50,
        f"测试用例1: 仅使用文件名\n文件名: {name}\n"
        f"参考项设置: {{'content': False, 'filename': True, {rest}}}\n"
        f"生成的分析内容: 文件名：{name}",
        f"测试用例2: 同时使用文件名和内容\n文件名: {name}\n文档内容: {text}\n"
        f"参考项设置: {{'content': True, 'filename': True, {rest}}}\n"
        f"生成的分析内容: 文件名：{name}",
        text,
        f"测试用例3: 仅使用内容（传统方式）\n文档内容: {text}\n"
        f"参考项设置: {{'content': True, 'filename': False, {rest}}}\n生成的分析内容: {text}",
        "=" * 50 + "\n测试完成！\n",
    ]
