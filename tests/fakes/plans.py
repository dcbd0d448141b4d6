"""Plans in short form: {category: {subcategory: [entry, ...]}}."""


def plan_from(outline, **other_keys):
    categories = {
        category: {"subcategories": {name: {"files": files} for name, files in content.items()}}
        for category, content in outline.items()
    }
    return {"categories": categories, "unclassified": [], **other_keys}


def plan_named(*names):
    """Each category holds one entry, which is its name, under "general"."""
    return plan_from({name: {"general": [name]} for name in names})


def outline_of(plan):
    return {
        category: {name: record["files"] for name, record in content["subcategories"].items()}
        for category, content in plan["categories"].items()
    }


def entries_by_category(plan):
    return {
        category: [entry for files in content.values() for entry in files]
        for category, content in outline_of(plan).items()
    }
