// Every name that the module binds in its own namespace and then reads or sets itself: the
// packages imported at start-up, the feature flags, the shared state and the classes the module
// makes. Each is spelled once, here, so that a misspelt name fails the build, not a rare road at
// run time. The names are the host's to read too, so they stay as they are.
#pragma once

#include "support/globals.h"

namespace ai::globals {

class Global {
 public:
  constexpr explicit Global(const char* name) : name_(name) {}

  const char* name() const { return name_; }
  // Throws NameError while the name is not bound.
  py::object get() const { return global(name_); }
  // The truth of a flag such as HAS_PANDAS.
  bool is_set() const { return global_flag(name_); }
  void set(const py::object& value) const { set_global(name_, value); }

 private:
  const char* name_;
};

// From the host's `logger` module.
inline constexpr Global kLogger{"logger"};
inline constexpr Global kOperationTimer{"OperationTimer"};

// Shared state, created before the packages are imported.
inline constexpr Global kTimeoutError{"TimeoutError"};
inline constexpr Global kPilLock{"_PIL_LOCK"};
inline constexpr Global kPyMuPdfLock{"_PYMUPDF_LOCK"};
inline constexpr Global kPowerPointLock{"_POWERPOINT_LOCK"};
// Serialises pandas' rendering of tables. While it renders, pandas sets a display option that
// all threads share, and then puts back the value that it found.
inline constexpr Global kPandasLock{"_PANDAS_LOCK"};
// Serialises the calls of the host's name clean-up, which a host may write without locks. It is
// re-entrant, because a clean-up may call back into the module, which cleans names too.
inline constexpr Global kSanitizeLock{"_SANITIZE_LOCK"};
inline constexpr Global kNoOpLock{"_NoOpLock"};
inline constexpr Global kLlmGlobalLock{"_LLM_GLOBAL_LOCK"};
inline constexpr Global kThreadLocal{"_thread_local"};
inline constexpr Global kProcessedCount{"processed_count"};
inline constexpr Global kSimilarityCache{"_similarity_cache"};
// The HTTP clients that the module made for chat clients, weakly held: a chat client that sends
// through one of them sends as the module's own do.
inline constexpr Global kOwnHttpClients{"_OWN_HTTP_CLIENTS"};
inline constexpr Global kCrashMarkerFolder{"_PIL_CRASH_SENTINEL_DIR"};
inline constexpr Global kCrashDetected{"_PIL_CRASH_DETECTED"};

// Reading apart: whether readings go to reading processes, the readers that wait for work, and
// the error of a reading whose call was abandoned.
inline constexpr Global kReadingApart{"_READING_APART"};
inline constexpr Global kIdleReaders{"_READING_PROCESSES"};
inline constexpr Global kReadingAbandoned{"_ReadingAbandoned"};

// The optional crash handler of the host, or stand-ins that do nothing.
inline constexpr Global kHasCrashHandler{"HAS_CRASH_HANDLER"};
inline constexpr Global kWriteCrashLog{"write_crash_log"};
inline constexpr Global kLogOperation{"log_operation"};

// Document packages and their flags.
inline constexpr Global kPdfReaderPackage{"PyPDF2"};
inline constexpr Global kDocx{"docx"};
inline constexpr Global kPptx{"pptx"};
inline constexpr Global kBeautifulSoup{"BeautifulSoup"};
inline constexpr Global kOpenpyxl{"openpyxl"};
inline constexpr Global kHasPandas{"HAS_PANDAS"};
inline constexpr Global kPandas{"pd"};
inline constexpr Global kHasDocx2txt{"HAS_DOCX2TXT"};
inline constexpr Global kDocx2txt{"docx2txt"};
inline constexpr Global kHasXlrd{"HAS_XLRD"};
inline constexpr Global kXlrd{"xlrd"};
inline constexpr Global kHasExtractMsg{"HAS_EXTRACT_MSG"};
inline constexpr Global kExtractMsg{"extract_msg"};
inline constexpr Global kHasOdfpy{"HAS_ODFPY"};
inline constexpr Global kOdfpy{"odfpy"};
inline constexpr Global kHasCalamine{"HAS_CALAMINE"};
inline constexpr Global kCalamine{"python_calamine"};
// None until the first Office file asks for it.
inline constexpr Global kHasWin32Com{"HAS_WIN32COM"};
inline constexpr Global kHasAntiword{"HAS_ANTIWORD"};

// Model and image packages and their flags.
inline constexpr Global kChatOpenAI{"ChatOpenAI"};
inline constexpr Global kChatPromptTemplate{"ChatPromptTemplate"};
inline constexpr Global kPydanticOutputParser{"PydanticOutputParser"};
inline constexpr Global kBaseModel{"BaseModel"};
inline constexpr Global kField{"Field"};
inline constexpr Global kDocument{"Document"};
inline constexpr Global kSystemMessage{"SystemMessage"};
inline constexpr Global kHumanMessage{"HumanMessage"};
inline constexpr Global kImage{"Image"};
inline constexpr Global kImageEnhance{"ImageEnhance"};
inline constexpr Global kImageFilter{"ImageFilter"};
inline constexpr Global kHasPytesseract{"HAS_PYTESSERACT"};
inline constexpr Global kPytesseract{"pytesseract"};
inline constexpr Global kRequests{"requests"};
inline constexpr Global kHasOpenCv{"HAS_OPENCV"};
inline constexpr Global kCv2{"cv2"};
inline constexpr Global kNumpy{"np"};
inline constexpr Global kOllama{"Ollama"};
inline constexpr Global kCallbackManager{"CallbackManager"};
inline constexpr Global kStreamingStdOutCallbackHandler{"StreamingStdOutCallbackHandler"};

// Classes and tables the module makes.
inline constexpr Global kFileLoadTimeoutException{"FileLoadTimeoutException"};
inline constexpr Global kFileClassification{"FileClassification"};
inline constexpr Global kFolderClassification{"FolderClassification"};
inline constexpr Global kWatchdogTimer{"WatchdogTimer"};
inline constexpr Global kHtmlTextExtractor{"_HTMLTextExtractor"};
inline constexpr Global kFileTypeSynonyms{"_FILE_TYPE_SYNONYMS"};

}  // namespace ai::globals
