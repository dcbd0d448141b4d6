/*
 * Fills the module's attributes by one of two courses: a full one for the host's process and a
 * shorter one for a reading process. Both bind a logger, create the locks and other shared state,
 * and then import packages. Required packages let their ImportError through and so end the
 * start-up, while a Probe records in a flag whether optional ones are there. Order matters: the
 * logger is bound before the probes that write log lines, and an exported name is bound before its
 * value is read.
 */
#include "startup.h"

#include "apart/bindings.h"
#include "core/globals.h"
#include "core/log.h"
#include "support/error.h"

namespace ai {
namespace {

using globals::Global;

// A package, bound under a name of its own.
struct Package {
  const char* module;
  Global name;
};

void require(const Package& package) { package.name.set(import_module(package.module)); }

// Names of `module`, each bound under its own name.
void require_from(const char* module, std::initializer_list<Global> names) {
  // The global's own name is what is looked up in `module`, so renaming a Global also changes what
  // is imported.
  for (const Global& name : names) name.set(import_from(module, name.name()));
}

// Optional packages behind one feature flag, with the lines that report the outcome.
struct Probe {
  Global flag;
  std::vector<Package> packages;
  // Null here or in `missing` means that this outcome is not logged.
  const char* found = nullptr;
  const char* missing = nullptr;
  log::Level missing_level = log::warning;
};

void run(const Probe& probe) {
  // The first ImportError ends the loop, and packages before it stay bound: with cv2 but no numpy,
  // kCv2 is set while kHasOpenCv is false. Code must therefore test the flag, not the package.
  // Errors of other types pass to the caller.
  const bool present = imports([&] { std::ranges::for_each(probe.packages, require); });
  probe.flag.set(py::bool_(present));
  if (present && probe.found != nullptr) log::info.write(probe.found);
  if (!present && probe.missing != nullptr) probe.missing_level.write(probe.missing);
}

void create_shared_state(Exports& exports) {
  require_from("concurrent.futures", {globals::kTimeoutError});
  globals::kPilLock.set(make_lock());
  globals::kPyMuPdfLock.set(make_lock());
  globals::kPandasLock.set(make_lock());
  // A thread that already holds this lock can take it again without blocking itself.
  globals::kSanitizeLock.set(make_reentrant_lock());
  exports.bind(globals::kNoOpLock.name());
  // The bind above must come first: get() reads the attribute that it sets, and the second call
  // makes an instance from it.
  globals::kLlmGlobalLock.set(globals::kNoOpLock.get()());
  // Each thread sees only the attributes that it has set on this object itself.
  globals::kThreadLocal.set(import_from("threading", "local")());
  exports.bind("_debug_log_llm");
}

constexpr std::array kCrashHooks{globals::kWriteCrashLog, globals::kLogOperation};

void stand_in_for_crash_handler() {
  globals::kHasCrashHandler.set(py::bool_(false));
  for (const Global& hook : kCrashHooks) {
    hook.set(
        make_function({hook.name(), {param::args(), param::kwargs()}}, [](const Arguments&) {}));
  }
}

void import_crash_handler() {
  const bool present = imports([&] {
    require_from("lib.crash_handler", {globals::kWriteCrashLog, globals::kLogOperation});
  });
  globals::kHasCrashHandler.set(py::bool_(present));
  if (!present) stand_in_for_crash_handler();
}

// PyPDF2's last release loops for ever on some damaged files (CVE-2023-36464), so it serves only
// a host that lacks its successor.
void import_pdf_reader() {
  catching(
      PyExc_ImportError, [] { require({"pypdf", globals::kPdfReaderPackage}); },
      [](const Error& error) {
        // With neither package installed, the error raised is the one from importing pypdf, not
        // the one from PyPDF2.
        if (!imports([] { require({"PyPDF2", globals::kPdfReaderPackage}); })) error.raise();
      });
}

void import_document_packages() {
  import_pdf_reader();
  require({"docx", globals::kDocx});
  require({"pptx", globals::kPptx});
  require_from("bs4", {globals::kBeautifulSoup});
  require({"openpyxl", globals::kOpenpyxl});

  run({globals::kHasPandas,
       {{"pandas", globals::kPandas}},
       "pandas 导入成功 - 支持高质量Excel文件处理",
       "pandas 未安装，Excel文件处理将使用基础方案"});
  run({globals::kHasDocx2txt,
       {{"docx2txt", globals::kDocx2txt}},
       "docx2txt 导入成功 - 支持跨平台DOC文件处理",
       "docx2txt 未安装，DOC文件处理能力受限"});
  run({globals::kHasXlrd,
       {{"xlrd", globals::kXlrd}},
       "xlrd 导入成功 - 支持旧版XLS文件处理",
       "xlrd 未安装，旧版XLS文件处理能力受限"});
  // This probe and the next two have no line for a missing package, so its absence shows only in
  // the flag.
  run({globals::kHasExtractMsg,
       {{"extract_msg", globals::kExtractMsg}},
       "extract-msg 导入成功 - 支持Outlook MSG文件处理"});
  run({globals::kHasOdfpy, {{"odfpy", globals::kOdfpy}}, "odfpy 导入成功 - 支持OpenDocument格式"});
  run({globals::kHasCalamine,
       {{"python_calamine", globals::kCalamine}},
       "python-calamine 导入成功 - 高性能Excel处理"});
}

bool finds_antiword() {
  const auto look = [] {
    const py::object subprocess = import_module("subprocess");
    // Without `check`, a failed search raises nothing and shows in the return code. The pipe keeps
    // the path that `which` prints out of the host's own output.
    const py::object child = subprocess.attr("run")(std::array{"which", "antiword"},
                                                    "stdout"_a = subprocess.attr("PIPE"));
    return to_int(child.attr("returncode")) == 0;
  };
  // Where there is no `which` program, run raises FileNotFoundError, which counts as not found.
  return catching(PyExc_BaseException, look, [](const Error&) { return false; });
}

void import_image_packages() {
  require_from("PIL", {globals::kImage, globals::kImageEnhance, globals::kImageFilter});
  // Neither outcome is logged; only the flag tells.
  run({globals::kHasPytesseract, {{"pytesseract", globals::kPytesseract}}});
  run({globals::kHasOpenCv,
       {{"cv2", globals::kCv2}, {"numpy", globals::kNumpy}},
       "OpenCV 导入成功 - 支持高级图片预处理",
       "OpenCV 未安装，将使用基础图片处理功能",
       log::info});
}

void import_model_and_image_packages() {
  require_from("langchain_openai", {globals::kChatOpenAI});
  require_from("langchain_core.prompts", {globals::kChatPromptTemplate});
  require_from("langchain_core.output_parsers", {globals::kPydanticOutputParser});
  require_from("pydantic", {globals::kBaseModel, globals::kField});
  require_from("langchain_core.documents", {globals::kDocument});
  require_from("langchain_core.messages", {globals::kSystemMessage, globals::kHumanMessage});
  import_image_packages();
  require({"requests", globals::kRequests});
  // The class name is spelled out here, as require_from would ask the module for the global's own
  // name.
  globals::kOllama.set(import_from("langchain_ollama", "OllamaLLM"));
  require_from("langchain_core.callbacks",
               {globals::kCallbackManager, globals::kStreamingStdOutCallbackHandler});
}

py::object discarding_logger() {
  // One function serves all five levels. As an attribute of a namespace instance it is not bound
  // as a method, so it receives the line alone and no `self`.
  const py::object nothing =
      make_function({"discard", {param::any("line")}}, [](const Arguments&) {});
  return import_from("types", "SimpleNamespace")("debug"_a = nothing, "info"_a = nothing,
                                                 "warning"_a = nothing, "warn"_a = nothing,
                                                 "error"_a = nothing);
}

// A reading process imports what reads files, and none of the host's modules: its log lines go to
// the host's logger by way of the host, and those of start-up, which the host has logged itself,
// nowhere.
void start_up_as_reader(Exports& exports) {
  globals::kLogger.set(discarding_logger());
  globals::kOperationTimer.set(py::none());
  create_shared_state(exports);
  stand_in_for_crash_handler();
  import_document_packages();
  globals::kHasWin32Com.set(py::none());
  exports.bind("_check_win32com");
  // Fixed without a search, so a reader starts no `which` process.
  globals::kHasAntiword.set(py::bool_(false));
  // The host gets these two from import_model_and_image_packages, which a reader skips along with
  // the model packages.
  require_from("pydantic", {globals::kBaseModel, globals::kField});
  import_image_packages();
  globals::kProcessedCount.set(py::int_(0));
}

}  // namespace

void start_up(Exports& exports) {
  if (is_reading_process()) return start_up_as_reader(exports);
  require_from("logger", {globals::kLogger, globals::kOperationTimer});
  create_shared_state(exports);
  import_crash_handler();
  import_document_packages();
  globals::kHasWin32Com.set(py::none());
  exports.bind("_check_win32com");
  globals::kHasAntiword.set(py::bool_(finds_antiword()));
  import_model_and_image_packages();
  globals::kProcessedCount.set(py::int_(0));
}

}  // namespace ai
