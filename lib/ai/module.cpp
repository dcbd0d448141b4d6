// The module's entry, and everything it offers in the order of binding.
#include "apart/bindings.h"
#include "consolidate/bindings.h"
#include "core/bindings.h"
#include "duplicates/bindings.h"
#include "extract/bindings.h"
#include "folders/bindings.h"
#include "llm/bindings.h"
#include "loading/bindings.h"
#include "organise/bindings.h"
#include "pipeline/bindings.h"
#include "rename/bindings.h"
#include "startup.h"
#include "support/error.h"
#include "support/globals.h"
#include "vision/bindings.h"
#include "vision/crash_markers.h"

namespace ai {
namespace {

// Stands in the table of names for the moment the image crash check runs.
constexpr std::string_view kCrashCheck = "(the image crash check)";

// Every name the module offers, in the order of binding: the host sees its attributes in this
// order, and a value made while it is bound may use only the names above it. The image crash check
// runs once its own functions are bound, and before compression, which reads what it found.
constexpr auto kBindingOrder = std::to_array<std::string_view>({
    "ImageRecognitionMethod",
    "LLMType",
    "FileLoadTimeoutException",
    "WatchdogTimer",
    "timeout_decorator",
    "get_dynamic_timeout",
    "load_document_with_timeout",
    "FileClassification",
    "_is_local_llm",
    "_safe_classify_document_with_timeout",
    "_safe_match_existing_categories_with_timeout",
    "safe_classify_document",
    "safe_match_existing_categories",
    "_READING_APART",
    "_READING_PROCESSES",
    "_ReadingAbandoned",
    "_read_apart",
    "encode_image_to_base64",
    "recognize_image_with_llava",
    "recognize_image_with_moonshot",
    "_recognize_image_with_moonshot_fallback",
    "_PIL_CRASH_SENTINEL_DIR",
    "_PIL_CRASH_DETECTED",
    "_check_pil_crash_history",
    "_set_pil_sentinel",
    "_clear_pil_sentinel",
    "_compress_image_in_subprocess",
    kCrashCheck,
    "compress_image_for_api",
    "_get_thread_local_client",
    "recognize_image_with_online_model",
    "_recognize_image_with_online_model_fallback",
    "preprocess_image_for_ocr",
    "recognize_image_with_basic_ocr",
    "_HTMLTextExtractor",
    "_strip_html_tags",
    "extract_epub_content",
    "extract_mobi_content",
    "extract_docx_content",
    "extract_doc_content",
    "extract_xlsx_content",
    "extract_xls_content",
    "extract_pptx_content",
    "extract_ppt_content",
    "get_file_metadata",
    "load_document",
    "retry_on_rate_limit",
    "classify_document_with_custom_prompt_priority",
    "classify_document",
    "remove_empty_directories",
    "match_existing_categories",
    "get_existing_categories",
    "get_file_info",
    "_OWN_HTTP_CLIENTS",
    "_create_thread_safe_http_client",
    "_force_close_llm_client",
    "_classify_with_hard_timeout",
    "create_llm",
    "process_single_file",
    "_extract_category_core",
    "_FILE_TYPE_SYNONYMS",
    "_get_synonym_group",
    "_match_existing_category",
    "_post_merge_categories",
    "process_directory_with_custom_prompt_priority",
    "_process_directory_with_priority",
    "process_directory",
    "test_custom_api",
    "clean_llm_response",
    "_extract_filename_structure",
    "rename_file_by_content",
    "merge_similar_categories",
    "intelligent_aggregate_categories",
    "simple_aggregate_categories",
    "apply_aggregation_plan",
    "apply_aggregation_mapping",
    "get_predefined_category_mapping",
    "apply_predefined_category_mapping",
    "simple_merge_categories",
    "levenshtein_distance",
    "_similarity_cache",
    "are_categories_similar",
    "are_categories_similar_simple",
    "test_reference_items_functionality",
    "check_network_connectivity",
    "create_robust_llm",
    "safe_file_operation",
    "rename_single_file_thread_safe",
    "rename_files_batch",
    "calculate_content_hash",
    "FolderClassification",
    "scan_folder_structure",
    "safe_classify_folder",
    "classify_folder",
    "process_folder_classification",
    "move_or_copy_folders",
    "deduplicate_files_by_content",
    "select_file_to_keep",
});

// Works in three stages: the declare functions collect the exports, start_up runs, and the loop
// binds them. The order of declaring does not set the order of binding: declare_organise declares
// process_directory first of its functions, yet kBindingOrder binds it after the two other modes.
void initialise(py::handle module) {
  // Comes before the declarations and start-up, so that whatever they need from the module's
  // globals is already in place.
  use_globals_of(module);

  Exports exports;
  declare_core(exports);
  declare_apart(exports);
  declare_vision(exports);
  declare_loading(exports);
  declare_extract(exports);
  declare_llm(exports);
  declare_consolidate(exports);
  declare_duplicates(exports);
  declare_pipeline(exports);
  declare_organise(exports);
  declare_rename(exports);
  declare_folders(exports);

  // Runs when everything is declared but before the loop below binds the first name.
  start_up(exports);
  for (const std::string_view name : kBindingOrder) {
    // The marker is a step, not an export, so it must never reach exports.bind. Its spaces and
    // parentheses cannot occur in a Python identifier, which keeps it apart from real names. After
    // _compress_image_in_subprocess the loop runs the check here, then goes on to
    // compress_image_for_api.
    if (name == kCrashCheck) {
      best_effort(check_pil_crash_history);
    } else {
      // data() yields a terminated C string only because each row is a whole string literal. A
      // view cut from a longer text would run on past its end.
      exports.bind(name.data());
    }
  }
  // Guards the agreement between the declarations and the table. A new export needs both a
  // declaration and a row in kBindingOrder, placed below the names it uses.
  exports.require_all_bound();
}

// Python calls this through the Py_mod_exec slot, which reports success as 0 and failure as -1
// with a Python exception set. No C++ exception may pass into the interpreter's C code, hence
// at_boundary around the whole start-up.
int execute(PyObject* module) {
  return at_boundary(-1, [&] {
    initialise(module);
    return 0;
  });
}

}  // namespace
}  // namespace ai

// Not PYBIND11_MODULE, which would turn a start-up error into an ImportError of its own.
PyMODINIT_FUNC PyInit_ai() {  // NOLINT(readability-identifier-naming)
  // Static, as is the definition below, because Python goes on reading both after PyInit_ai has
  // returned. The empty last slot ends the list, so the array's size must count it: two real slots
  // make three. The second slot declares the module unfit for subinterpreters.
  static std::array<PyModuleDef_Slot, 3> slots{{
      {Py_mod_exec, reinterpret_cast<void*>(ai::execute)},
      {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
      {},
  }};
  // Initialisation in phases needs an m_size that is not negative. Zero says that no state is kept
  // in the module object itself.
  static PyModuleDef definition{
      .m_base = PyModuleDef_HEAD_INIT,
      .m_name = "ai",
      .m_doc = "The document-understanding core of a desktop file organiser.",
      .m_size = 0,
      .m_methods = nullptr,
      .m_slots = slots.data(),
      .m_traverse = nullptr,
      .m_clear = nullptr,
      .m_free = nullptr,
  };
  // Only hands the definition back. Python then creates the module from it and calls execute, so
  // nothing has been declared or bound when this returns.
  return PyModuleDef_Init(&definition);
}
