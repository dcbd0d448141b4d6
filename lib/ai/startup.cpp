#include "startup.h"

#include "core/log.h"
#include "support/error.h"

namespace ai {
namespace {

struct Package {
  const char* module;
  const char* alias = module;
};

void require(const Package& package) { set_global(package.alias, import_module(package.module)); }

void require_from(const char* module, std::initializer_list<const char*> names) {
  for (const char* name : names) set_global(name, import_from(module, name));
}

// Optional packages behind one feature flag, with the lines that report the outcome.
struct Probe {
  const char* flag;
  std::vector<Package> packages;
  const char* found = nullptr;
  const char* missing = nullptr;
  log::Level missing_level = log::warning;
};

void run(const Probe& probe) {
  const bool present = imports([&] { std::ranges::for_each(probe.packages, require); });
  set_global(probe.flag, py::bool_(present));
  if (present && probe.found != nullptr) log::info.write(probe.found);
  if (!present && probe.missing != nullptr) probe.missing_level.write(probe.missing);
}

void create_shared_state(Exports& exports) {
  require_from("concurrent.futures", {"TimeoutError"});
  set_global("_PIL_LOCK", make_lock());
  set_global("_PYMUPDF_LOCK", make_lock());
  exports.bind("_NoOpLock");
  set_global("_LLM_GLOBAL_LOCK", global("_NoOpLock")());
  set_global("_thread_local", import_from("threading", "local")());
  exports.bind("_debug_log_llm");
}

void import_crash_handler() {
  const auto hooks = {"write_crash_log", "log_operation"};
  const bool present = imports([&] { require_from("lib.crash_handler", hooks); });
  set_global("HAS_CRASH_HANDLER", py::bool_(present));
  if (present) return;
  for (const char* hook : hooks) {
    set_global(hook,
               make_function({hook, {param::args(), param::kwargs()}}, [](const Arguments&) {}));
  }
}

// PyPDF2's last release loops for ever on some damaged files (CVE-2023-36464), so it serves only
// a host that lacks its successor.
void import_pdf_reader() {
  catching(
      PyExc_ImportError, [] { require({"pypdf", "PyPDF2"}); },
      [](const Error& error) {
        if (!imports([] { require({"PyPDF2"}); })) error.raise();
      });
}

void import_document_packages() {
  import_pdf_reader();
  require({"docx"});
  require({"pptx"});
  require_from("bs4", {"BeautifulSoup"});
  require({"openpyxl"});

  run({"HAS_PANDAS",
       {{"pandas", "pd"}},
       "pandas 导入成功 - 支持高质量Excel文件处理",
       "pandas 未安装，Excel文件处理将使用基础方案"});
  run({"HAS_DOCX2TXT",
       {{"docx2txt"}},
       "docx2txt 导入成功 - 支持跨平台DOC文件处理",
       "docx2txt 未安装，DOC文件处理能力受限"});
  run({"HAS_XLRD",
       {{"xlrd"}},
       "xlrd 导入成功 - 支持旧版XLS文件处理",
       "xlrd 未安装，旧版XLS文件处理能力受限"});
  run({"HAS_EXTRACT_MSG", {{"extract_msg"}}, "extract-msg 导入成功 - 支持Outlook MSG文件处理"});
  run({"HAS_ODFPY", {{"odfpy"}}, "odfpy 导入成功 - 支持OpenDocument格式"});
  run({"HAS_CALAMINE", {{"python_calamine"}}, "python-calamine 导入成功 - 高性能Excel处理"});
}

bool finds_antiword() {
  const auto look = [] {
    const py::object subprocess = import_module("subprocess");
    const py::object child = subprocess.attr("run")(std::array{"which", "antiword"},
                                                    "stdout"_a = subprocess.attr("PIPE"));
    return to_int(child.attr("returncode")) == 0;
  };
  return catching(PyExc_BaseException, look, [](const Error&) { return false; });
}

void import_model_and_image_packages() {
  require_from("langchain_openai", {"ChatOpenAI"});
  require_from("langchain_core.prompts", {"ChatPromptTemplate"});
  require_from("langchain_core.output_parsers", {"PydanticOutputParser"});
  require_from("pydantic", {"BaseModel", "Field"});
  require_from("langchain_core.documents", {"Document"});
  require_from("langchain_core.messages", {"SystemMessage", "HumanMessage"});
  require_from("PIL", {"Image", "ImageEnhance", "ImageFilter"});
  run({"HAS_PYTESSERACT", {{"pytesseract"}}});
  require({"requests"});
  run({"HAS_OPENCV",
       {{"cv2"}, {"numpy", "np"}},
       "OpenCV 导入成功 - 支持高级图片预处理",
       "OpenCV 未安装，将使用基础图片处理功能",
       log::info});
  set_global("Ollama", import_from("langchain_ollama", "OllamaLLM"));
  require_from("langchain_core.callbacks", {"CallbackManager", "StreamingStdOutCallbackHandler"});
}

}  // namespace

void start_up(Exports& exports) {
  require_from("logger", {"logger", "OperationTimer"});
  create_shared_state(exports);
  import_crash_handler();
  import_document_packages();
  set_global("HAS_WIN32COM", py::none());
  exports.bind("_check_win32com");
  set_global("HAS_ANTIWORD", py::bool_(finds_antiword()));
  import_model_and_image_packages();
  set_global("processed_count", py::int_(0));
}

}  // namespace ai
