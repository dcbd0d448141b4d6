"""Stand-in for the host's classifier that puts the user's own prompt first."""

import os
import re

from lib import ai

_BY_NAME = re.compile("文件名|扩展名|后缀|file ?name|extension", re.IGNORECASE)
_BY_CONTENT = re.compile("内容|content", re.IGNORECASE)


def refine_user_prompt(custom_prompt, llm, language):
    """What the prompt sorts by. A real host would ask `llm`; this goes by keywords."""
    by_name = bool(_BY_NAME.search(custom_prompt)) and not _BY_CONTENT.search(custom_prompt)
    return {
        "classification_dimension": "filename" if by_name else "content",
        "needs_content": not by_name,
    }


def classify_with_custom_prompt_priority(
    file_path,
    content,
    llm,
    custom_prompt,
    reference_items,
    existing_categories,
    language,
    refined_info,
):
    """The ordinary classifier under the user's rules, by the name alone when there is no text."""
    if not content:
        reference_items = {"content": False, "filename": True}
    name = os.path.basename(file_path)
    return ai.classify_document(content, llm, custom_prompt, name, reference_items, language)
