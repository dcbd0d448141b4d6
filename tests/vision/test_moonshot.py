import os
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

from fakes.model_server import DROP, Upload
from lib import ai

KEY = "sk-secret"
DESCRIPTION = " 像是截图 "


def test_uploads_reads_and_deletes(image, server, log):
    server.script(" 一二三四五六😀 ")
    assert ai.recognize_image_with_moonshot(image, KEY, 4) == " 一二三"
    assert server.uploads == [Upload("图 a.png", Path(image).read_bytes(), "file-extract")]
    assert not server.stored
    assert {request.headers["Authorization"] for request in server.requests} == {f"Bearer {KEY}"}
    assert log.at("info") == [
        "🌙 [Moonshot识别-开始] 文件=图 a.png, max_chars=4",
        "🌙 [备用模式] 开始使用Moonshot API识别: 图 a.png",
        "🌙 文件已上传到Moonshot, file_id=file-1",
        "✅ Moonshot API 识别成功，内容长度: 9 字符",
        "🗑️ 已删除Moonshot远程文件: file-1",
    ]
    assert KEY not in log.text


@pytest.mark.parametrize(
    ("body", "expected"),
    [
        ("abcdef", "abcdef"),
        ("  abcde  ", DESCRIPTION),
        ({"title": "no content"}, DESCRIPTION),
        ({"content": []}, DESCRIPTION),
        (b" hello world\n", "hello world"),
        (b" hello worl\n", DESCRIPTION),
        (b"", DESCRIPTION),
        (b"123456789012", ""),
        ({"content": ["abcdef"]}, ""),
    ],
)
def test_what_counts_as_extracted_text(body, expected, image, server, log):
    server.script(body, DESCRIPTION)
    assert ai.recognize_image_with_moonshot(image, KEY) == expected
    assert bool(log.at("error")) == (expected == "")
    assert not server.stored


def test_a_name_that_does_not_decode_is_sent_without_its_stray_bytes(tmp_path, server):
    path = tmp_path / os.fsdecode(b"caf\xe9.png")
    path.write_bytes(b"picture")
    server.script("", DESCRIPTION)
    assert ai.recognize_image_with_moonshot(str(path), KEY) == DESCRIPTION
    assert server.uploads == [Upload("caf.png", b"picture", "file-extract")]
    assert "图片文件 caf.png 无法" in server.requests[2].json["messages"][0]["content"]


def test_the_description_is_asked_for_by_the_files_name(image, server):
    server.script("", DESCRIPTION)
    assert ai._recognize_image_with_moonshot_fallback(image, KEY, 3) == " 像是"
    question = "图片文件 图 a.png 无法直接提取文字。请简要描述：1.可能的图片类型 2.建议的分类。"
    assert server.requests[2].json == {
        "model": "moonshot-v1-8k",
        "messages": [{"role": "user", "content": question + "限50字内。"}],
        "max_tokens": 100,
        "temperature": 0.1,
    }


@pytest.mark.parametrize("answers", [[500], [DROP], ["", 401], ["", None]])
def test_a_failure_after_the_upload_still_deletes_it(answers, image, server, clock, log):
    server.script(*answers)
    assert ai.recognize_image_with_moonshot(image, KEY) == ""
    assert log.at("error")[0].startswith("❌ Moonshot API识别失败: ")
    assert server.uploads and not server.stored


def test_an_interrupt_still_deletes_the_upload(image, server, log):
    def info(line):
        if "已上传" in line:
            raise KeyboardInterrupt

    log.info = info
    with pytest.raises(KeyboardInterrupt):
        ai.recognize_image_with_moonshot(image, KEY)
    assert server.uploads and not server.stored


def test_a_refused_file_is_a_warning_and_nothing_is_deleted(image, server, log):
    server.upload_failure = 400
    assert ai.recognize_image_with_moonshot(image, KEY) == ""
    assert log.at("warning")[-1].startswith("⚠️ Moonshot API无法解析此图片内容: ")
    assert [request.method for request in server.requests] == ["POST"]
    assert not log.at("error")


def test_a_failed_deletion_keeps_the_result(image, server, log):
    server.script("abcdef")
    server.delete_failure = 403
    assert ai.recognize_image_with_moonshot(image, KEY) == "abcdef"
    assert log.at("warning")[-1].startswith("⚠️ 删除Moonshot远程文件失败 file-1: ")


def test_threads_get_the_text_of_their_own_files(tmp_path, server):
    server.script(lambda request: server.stored[request.path.split("/")[-2]].data.decode())
    texts = [f"document {number}" for number in range(16)]

    def recognize(text):
        (tmp_path / text).write_text(text)
        return ai.recognize_image_with_moonshot(str(tmp_path / text), KEY)

    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(recognize, texts)) == texts
    assert not server.stored
