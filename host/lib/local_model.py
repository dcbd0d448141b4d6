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
_UNSURE = 0.4  # The confidence in a text without any keyword.


def _pattern(keywords):
    """Finds each keyword: an English one where a word begins ("lease" is not in "please"), a
    Chinese one anywhere."""
    words = [word if not word.isascii() else rf"(?<![a-z]){word}" for word in keywords.split()]
    return re.compile("|".join(words))


_PATTERNS = [(_pattern(keywords), names) for keywords, *names in _TOPICS]

# The words of a classification request that come before the document.
_REQUEST_HEAD = re.compile(r"^(请对以下信息进行分类|请分类这个文档|Please classify)[^:：]*[:：]\s*")


def _topic(text, english):
    """The (category, subcategory) whose keywords occur most often in `text`, and that count."""
    text = text.lower()
    hits, best = 0, _NO_TOPIC
    for pattern, names in _PATTERNS:
        count = len(pattern.findall(text))
        if count > hits:
            hits, best = count, names
    return best[english], hits


def _classify(text, english):
    (category, subcategory), hits = _topic(text, english)
    confidence = min(0.95, round(0.6 + 0.1 * hits, 2)) if hits else _UNSURE
    record = {"category": category, "subcategory": subcategory, "confidence": confidence}
    return json.dumps(record, ensure_ascii=False)


def _classify_document(request, english):
    """By the document alone: the request's own words hold keywords too."""
    return _classify(_REQUEST_HEAD.sub("", request, count=1), english)


def _match(request, english):
    document, names = re.split(
        "可选的分类列表：|Available classification list:", request, maxsplit=1
    )
    (category, _), _ = _topic(document, english)
    return category if category in names.splitlines() else ("未匹配", "No Match")[english]


def _main_category(name, english):
    """The category of the topic that a category's name stands for or suggests, or None."""
    for _, *names in _TOPICS:
        if any(name == category for category, _ in names):
            return names[english][0]
    (category, _), hits = _topic(name, english)
    return category if hits else None


def _rate_similarity(request, english):
    names = re.findall(r"(?m)^类别[12]: (.*)", request)
    topics = {_main_category(name, english) for name in names}
    return "0.9" if len(topics) == 1 and None not in topics else "0.1"


def _aggregate(request, english):
    groups = {}
    for name in re.search("(?:列表：|list:)\n(.*)", request)[1].split(", "):
        category = _main_category(name, english) or _NO_TOPIC[english][0]
        groups.setdefault(category, []).append(name)
    return json.dumps({"aggregation_plan": groups}, ensure_ascii=False)


def _classify_folder(request, english):
    """By the folder's name alone, which the request holds in quotes."""
    return _classify(request.partition("'")[2].rpartition("'")[0], english)


def _name(request, english):
    """The topic of the file's first paragraph, then its first words. Naming rules are ignored."""
    opening = re.search(r"(?<!\w)文件名：.*\n\s*((?:.+\n?)*)", request)[1]
    (category, _), _ = _topic(opening, english)
    words = re.findall(r"\w+", opening.partition("\n")[0])
    return "-".join([category, *words[:3]])


# What the prompt says, and the rule that answers it. The first that fits is taken.
_TASKS = [
    ("^(你是一个专业的文件夹分类助手|You are a professional folder)", _classify_folder),
    ("^(你是专业的文件命名|你是文件重命名助手|根据图片内容生成|生成中文文件名)", _name),
    ("^(You are a (professional file naming|file renaming)|Generate .*filename)", _name),
    ("可选的分类列表：|Available classification list:", _match),
    ("^你是.*请判断两个类别名称", _rate_similarity),
    ("^\n(请分析以下文件分类列表|Please analyze the following file classification)", _aggregate),
    ("", _classify_document),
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
