"""Stand-in for the host's OCR optimizer. It chooses among the module's own recognisers."""

from lib import ai


class _OcrOptimizer:
    def recognize_image_with_priority(
        self,
        *,
        image_path,
        max_chars,
        api_key,
        is_local,
        image_recognition_method,
        online_model,
        api_base,
        model_name,
        doubao_info=None,
    ):
        """(text, method) of the first recogniser that finds text. With `is_local`, none uploads."""
        tesseract = "Tesseract OCR", ai.recognize_image_with_basic_ocr
        llava = "LLaVA", ai.recognize_image_with_llava
        moonshot = "Moonshot", ai.recognize_image_with_moonshot, api_key
        online = model_name, ai.recognize_image_with_online_model, api_key, api_base, model_name

        orders = {"llava": [llava, tesseract], "both": [tesseract, llava]}
        if api_key and not is_local:
            orders["kimi"] = [moonshot, tesseract]
            if api_base and model_name:
                orders["deepseek"] = [online, tesseract]

        for method, recognize, *settings in orders.get(image_recognition_method, [tesseract]):
            text = recognize(image_path, *settings, max_chars)
            if text and text.strip():
                return text, method
        return "", "无"


ocr_optimizer = _OcrOptimizer()
