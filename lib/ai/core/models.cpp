#include "core/models.h"

#include "core/globals.h"
#include "support/globals.h"

namespace ai {
namespace {

// The classes have no documentation text, because structured output would send it to the model.
py::object make_model(const char* name, const char* category, const char* subcategory) {
  const auto field = [](const py::object& example, const char* description) {
    return py::make_tuple(py::type::of(example),
                          globals::kField.get()("description"_a = description));
  };
  return import_from("pydantic", "create_model")(
      name, "__base__"_a = globals::kBaseModel.get(), "__module__"_a = module_name(),
      "category"_a = field(py::str(), category), "subcategory"_a = field(py::str(), subcategory),
      "confidence"_a = field(py::float_(), "分类的置信度，范围在0到1之间"));
}

}  // namespace

Classification Classification::make(const char* model, const py::object& category,
                                    const py::object& subcategory, const py::object& confidence) {
  return Classification(global(model)("category"_a = category, "subcategory"_a = subcategory,
                                      "confidence"_a = confidence));
}

Classification Classification::from_record_or_dict(const py::object& value) {
  if (!py::isinstance<py::dict>(value)) return Classification(value);
  return make("FileClassification", get(value, "category", kDefaultCategory.chinese),
              get(value, "subcategory", kGeneralSubcategory), get(value, "confidence", 0.5));
}

py::dict Classification::to_dict() const {
  return py::dict("category"_a = category(), "subcategory"_a = subcategory(),
                  "confidence"_a = confidence());
}

py::object make_file_classification_model() {
  return make_model("FileClassification",
                    "文档的主要分类类别，应该是一个具体且具有概括性的类别名称",
                    "文档的详细子类别，应该是一个具体的分类名称，必须与文档内容高度相关");
}

py::object make_folder_classification_model() {
  return make_model("FolderClassification",
                    "文件夹的主要分类类别，应该是一个具体且具有概括性的类别名称",
                    "文件夹的详细子类别，应该是一个具体的分类名称，必须与文件夹名称高度相关");
}

}  // namespace ai
