import os
from types import SimpleNamespace
from unittest import mock

import pytest


@pytest.fixture
def analyser(host_module):
    analyze = mock.Mock(side_effect=RuntimeError("no {codec}"))
    host_module(
        "lib.video_processor",
        ffmpeg_manager=SimpleNamespace(is_installed=lambda: True),
        video_analyzer=SimpleNamespace(analyze_video=analyze),
    )
    return analyze


def test_the_analysis_is_cut_to_twice_the_budget(load, analyser, tmp_path):
    frames = [{"content": "海边"}, {"content": None}]
    analyser.side_effect = [{"summary": "假期", "frame_analyses": frames}, {"summary": "abcde"}]
    assert load("a.mp4") == "假期\n\n【关键帧详细分析】\n关键帧1: 海边\n关键帧2: None"
    assert load("a.mp4", max_chars=2) == "abcd"
    analyser.assert_called_with(str(tmp_path / "a.mp4"), num_frames=5)


def test_a_failed_analysis_gives_a_hint(load, analyser):
    assert load("３月15日项目会议.MOV", bytes(300_000), max_chars=1).split("\n") == [
        "【视频文件智能分类】",
        "",
        "文件名: ３月15日项目会议.mov",
        "文件大小: 0.3 MB",
        "",
        "【分析说明】",
        "由于视频内容提取失败（错误: no {codec}），系统无法识别视频画面内容。",
        "但系统已基于文件名和元数据进行了智能分析：",
        "",
        "文件名特征：",
        "- 包含日期信息（可能是按日期记录的个人视频）",
        '- 检测到关键词"会议"，建议分类为：工作会议',
        "",
        "【推荐分类】工作会议",
        "",
        "【重要提示】",
        '请不要将此视频归类为"未分类项目"或"视频文件"等模糊分类。',
        "建议根据上述推荐分类或文件名含义创建具体的分类。",
    ]


@pytest.mark.parametrize(
    ("name", "size", "lines"),
    [
        ("Trip_VLOG.mkv", 0, "\n\n【推荐分类】个人生活\n"),
        (
            "十二月五日.avi",
            10 * 2**20 - 1,
            "分析：\n\n【推荐分类】个人记录/短视频（基于文件较小）\n",
        ),
        ("a.avi", 10 * 2**20, "分析：\n\n【推荐分类】个人记录/生活片段（基于无明显特征）\n"),
    ],
)
def test_the_recommended_category(name, size, lines, load, host_module):
    host_module("lib.video_processor")
    assert lines in load(name, bytes(size))


def test_a_video_that_vanishes_is_still_named(load, analyser, log):
    analyser.side_effect = lambda path, num_frames: os.remove(path)
    assert load("a.mp4").startswith("【视频文件】\n文件名: a.mp4\n\n由于技术原因")
    assert log.at("error")[-1].startswith("视频降级分析也失败: ")
