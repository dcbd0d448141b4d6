"""Classifies one text with the stand-in built-in model."""

from lib import ai, local_model

TEXT = "Lease agreement. The tenant and the landlord enter into this contract."

model = ai.create_llm("builtin")
result = ai.safe_classify_document(TEXT, model, language="English")
print(f"Model: {local_model.NAME}\n{TEXT}")
print(f"  -> {result.category}/{result.subcategory} ({result.confidence:.0%})")
