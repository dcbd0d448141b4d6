"""Stand-in for the host's built-in model. It is no language model: it answers by keyword rules."""

import json
import re

from langchain_core.language_models import SimpleChatModel
from langchain_core.output_parsers import PydanticOutputParser

NAME = "keyword-rule stand-in"

# Keywords, then the (category, subcategory) they suggest in Chinese and in English.
_TOPICS = [
    ("发票 报销 预算 财务 invoice budget expense", ("财务", "账目"), ("Finance", "Accounts")),
    ("合同 协议 甲方 contract agreement lease", ("法务", "合同"), ("Legal", "Contracts")),
    ("会议 纪要 议程 meeting minutes agenda", ("工作文件", "会议"), ("Work", "Meetings")),
    ("项目 路线图 project roadmap milestone", ("工作文件", "项目"), ("Work", "Projects")),
    ("教程 课程 笔记 tutorial course lecture", ("学习资料", "教程"), ("Learning", "Courses")),
    ("简历 求职 resume curriculum", ("个人文件", "简历"), ("Personal", "Resumes")),
    ("旅行 照片 假期 travel photo holiday", ("个人文件", "旅行"), ("Personal", "Travel")),
    ("备份 归档 backup archive", ("备份", "general"), ("Backups", "general")),
]
_NO_TOPIC = ("杂项", "general"), ("Miscellaneous", "general")


def _topic(text, english):
    """The (category, subcategory) whose keywords occur most often in `text`, and that count."""
    text = text.lower()
    hits, best = 0, _NO_TOPIC
    for keywords, *names in _TOPICS:
        count = sum(text.count(keyword) for keyword in keywords.split())
        if count > hits:
            hits, best = count, names
    return best[english], hits


def _classify(request, english):
    (category, subcategory), hits = _topic(request, english)
    confidence = min(0.95, round(0.6 + 0.1 * hits, 2))
    record = {"category": category, "subcategory": subcategory, "confidence": confidence}
    return json.dumps(record, ensure_ascii=False)


def _match(request, english):
    document, names = re.split(
        "可选的分类列表：|Available classification list:", request, maxsplit=1
    )
    (category, _), _ = _topic(document, english)
    return category if category in names.splitlines() else ("未匹配", "No Match")[english]


# What the prompt says, and the rule that answers it. The first that fits is taken.
_TASKS = [
    ("可选的分类列表：|Available classification list:", _match),
    ("", _classify),
]


class LocalModelLLMWrapper(SimpleChatModel):
    model_name: str = NAME
    temperature: float = 0.0
    request_timeout: float = 60
    max_retries: int = 2

    @property
    def _llm_type(self):
        return NAME

    def _call(self, messages, stop=None, run_manager=None, **kwargs):
        prompt = "\n".join(message.content for message in messages)
        rule = next(rule for pattern, rule in _TASKS if re.search(pattern, prompt))
        return rule(messages[-1].content, english=prompt[:20].isascii())

    def with_structured_output(self, schema, **kwargs):
        return self | PydanticOutputParser(pydantic_object=schema)


class _VisionModel:
    def is_loaded(self):
        return False


def create_local_llm(temperature):
    return LocalModelLLMWrapper(temperature=temperature)


def test_builtin_model():
    return True, f"The built-in model is a {NAME}."


def get_vision_model():
    return _VisionModel()
