"""The host's list of files, and what a plan says of them."""

from fakes.plans import outline_of


def entry(path, text=None):
    """The entry for `path`. With a text, the file is written too."""
    if text is not None:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return {"file_path": str(path), "file": path.name}


def notes(folder, count, suffix=".txt"):
    """The entries of `count` new text files."""
    return [entry(folder / f"note{number}{suffix}", f"text {number}") for number in range(count)]


def missing(folder, count):
    """The entries of `count` files that do not exist."""
    return [entry(folder / f"gone{number}.txt") for number in range(count)]


def outcomes_filed_once(plan, files):
    """For each of `files`, "category/subcategory" or its error.

    Fails unless the plan holds each distinct path exactly once, and no other.
    """
    filed = [
        (file["original_path"], f"{category}/{subcategory}")
        for category, content in outline_of(plan).items()
        for subcategory, entries in content.items()
        for file in entries
    ]
    filed += [(file["original_path"], file["error"]) for file in plan["unclassified"]]
    paths = [file["file_path"] for file in files]
    assert sorted(path for path, _ in filed) == sorted(set(paths))
    return list(map(dict(filed).get, paths))
