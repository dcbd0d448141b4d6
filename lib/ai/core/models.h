#pragma once

#include "core/language.h"

namespace ai {

// The category of a document about which nothing better is known, and the subcategory that says
// no more than its category.
inline constexpr Bilingual kDefaultCategory{"文档资料", "Documents"};
inline constexpr const char* kGeneralSubcategory = "general";

// A `FileClassification` or `FolderClassification`, or the host's own record with the same fields.
class Classification {
 public:
  explicit Classification(py::object record) : record_(std::move(record)) {}

  // New records. Values that do not fit their fields throw pydantic's ValidationError.
  template <PythonValue Category, PythonValue Subcategory>
  static Classification of_file(const Category& category, const Subcategory& subcategory,
                                double confidence) {
    return make("FileClassification", to_python(category), to_python(subcategory),
                to_python(confidence));
  }
  template <PythonValue Category, PythonValue Subcategory>
  static Classification of_folder(const Category& category, const Subcategory& subcategory,
                                  double confidence) {
    return make("FolderClassification", to_python(category), to_python(subcategory),
                to_python(confidence));
  }

  // A record as it is; a plain dict, such as a cache holds, rebuilt with defaults for missing keys.
  static Classification from_record_or_dict(const py::object& value);
  py::dict to_dict() const;

  Text category() const { return record_.attr("category"); }
  Text subcategory() const { return record_.attr("subcategory"); }
  double confidence() const { return to_float(record_.attr("confidence")); }
  const py::object& record() const { return record_; }

 private:
  static Classification make(const char* model, const py::object& category,
                             const py::object& subcategory, const py::object& confidence);

  py::object record_;
};

// The two pydantic classes, made once at start-up.
py::object make_file_classification_model();
py::object make_folder_classification_model();

}  // namespace ai
