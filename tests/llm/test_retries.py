from unittest.mock import Mock

import pytest

from lib import ai


@pytest.mark.parametrize("text", ["HTTP 429", "Too Many Requests", "RATE LIMIT", "quota exceeded"])
def test_a_rate_limit_is_waited_out(text, clock, log):
    errors = [OSError(text) for _ in range(4)]
    with pytest.raises(OSError) as raised:
        ai.retry_on_rate_limit(Mock(side_effect=errors))
    assert raised.value is errors[3]
    assert [int(seconds) for seconds in clock.sleeps] == [2, 4, 8]
    assert log.at("warning")[4].endswith(" 秒后重试 (尝试 3/3)")
    assert log.at("error") == ["429错误重试 3 次后仍然失败，放弃处理"]
    assert ai.retry_on_rate_limit(Mock(side_effect=[errors[0], None])) is None


@pytest.mark.parametrize("error", [ValueError("other"), KeyboardInterrupt("429")])
def test_other_errors_are_not_retried(error, log):
    with pytest.raises(type(error)):
        ai.retry_on_rate_limit(Mock(side_effect=[error, None]))
    assert not log.lines


def test_a_negative_retry_count_makes_no_attempt():
    with pytest.raises(Exception, match="^重试逻辑异常$"):
        ai.retry_on_rate_limit(pytest.fail, max_retries=-1)


@pytest.mark.parametrize(
    ("outcomes", "result", "sleeps", "errors"),
    [
        ([PermissionError(), OSError(), "done"], "done", [0.5, 1.0], []),
        ([FileNotFoundError("gone")] * 3, None, [0.5, 1.0], ["文件操作最终失败: gone"]),
        ([ValueError("odd"), "done"], None, [], ["文件操作出现未预期错误: odd"]),
    ],
)
def test_a_file_operation_is_retried_after_system_errors(
    outcomes, result, sleeps, errors, clock, log
):
    assert ai.safe_file_operation(Mock(side_effect=outcomes)) == result
    assert (clock.sleeps, log.at("error")) == (sleeps, errors)
