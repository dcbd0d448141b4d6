"""The document-understanding core of a desktop file organiser.

Every name here is one that the module itself binds, with the signature that
`inspect.signature` reports for it. The records and aliases that exist only for
type checking are marked: classes with `@type_check_only`, aliases as `type`
statements. The packages and host objects that the module imports into its
namespace (`logger`, `Document`, `ChatOpenAI`, ...) are not part of it.
"""

import html.parser
import subprocess
import threading
import weakref
from collections.abc import Callable, Hashable, Mapping, Sequence
from typing import Any, Literal, NotRequired, TypeAlias, TypedDict, type_check_only

import httpx
import openai
from langchain_core.documents import Document
from pydantic import BaseModel

# Closed sets

# At run time these two are the `Literal` forms themselves, which a `type` statement would not be.
ImageRecognitionMethod: TypeAlias = Literal["tesseract", "llava", "both", "kimi", "deepseek"]  # noqa: UP040
# The alias as the host sees it; the functions also take the other two kinds of `ClientKind`.
LLMType: TypeAlias = Literal["openai", "ollama"]  # noqa: UP040

type ClientKind = LLMType | Literal["custom", "builtin"]
# Most code tests for "English" and treats every other value as Chinese.
type Language = Literal["Chinese", "English"]
type RenameStatus = Literal["success", "error"]
type FolderOperationKind = Literal["copy", "move"]

# A LangChain chat client (kinds "openai" and "custom"), an Ollama text client or the host's
# in-process model.
type LanguageModelClient = Any
# Called with the processed count, a percentage or a step of the duplicate filter.
type ProgressCallback = Callable[[int], object]
type StatusCallback = Callable[[str, RenameResult], object]
# The extracted text, and how it was obtained.
type ExtractionResult = tuple[str, str]
# Old category name to new category name.
type CategoryMapping = dict[str, str]
# New main category to the old category names that it takes in.
type AggregationPlan = dict[str, list[str]]

# Records

@type_check_only
class FileEntry(TypedDict):
    file_path: str
    file: str

@type_check_only
class ReferenceItems(TypedDict, total=False):
    content: bool
    filename: bool
    type: bool
    size: bool
    date: bool
    custom_prompt: str

@type_check_only
class FileResult(TypedDict):
    file_info: FileEntry
    classification: NotRequired[FileClassification]
    error: NotRequired[str]
    skip: NotRequired[Literal[True]]
    reason: NotRequired[str]

@type_check_only
class CachedClassification(TypedDict):
    category: str
    subcategory: str
    confidence: float

@type_check_only
class CachedFileResult(TypedDict):
    file_info: FileEntry
    classification: CachedClassification

@type_check_only
class FileBasicInfo(TypedDict):
    content: str
    filetype: str
    filesize: int
    ctime: float
    filename: str

@type_check_only
class ClassifiedFileEntry(TypedDict):
    original_path: str
    filename: str
    confidence: float
    custom_prompt_used: NotRequired[bool]

@type_check_only
class UnclassifiedFileEntry(TypedDict):
    original_path: str
    filename: str
    error: str

@type_check_only
class FileSubcategory(TypedDict):
    files: list[ClassifiedFileEntry]

@type_check_only
class FileCategory(TypedDict):
    subcategories: dict[str, FileSubcategory]

@type_check_only
class ProcessingInfo(TypedDict):
    mode: Literal["custom_prompt_priority"]
    custom_prompt: str
    total_files: int
    classified_files: int
    unclassified_files: int

@type_check_only
class OrganizedFiles(TypedDict):
    categories: dict[str, FileCategory]
    unclassified: list[UnclassifiedFileEntry]
    processing_info: NotRequired[ProcessingInfo]

@type_check_only
class RenameResult(TypedDict):
    original_path: str
    original_filename: str
    new_filename: str
    status: RenameStatus
    error: str | None

@type_check_only
class FilenameStructure(TypedDict):
    dates: list[str]
    numbers: list[str]
    has_date: bool
    date_prefix: str | None
    date_format: NotRequired[str]
    remaining_text: str

@type_check_only
class FolderEntry(TypedDict):
    folder_path: str
    folder_name: str
    relative_path: str
    parent_path: str

@type_check_only
class ClassifiedFolderEntry(TypedDict):
    original_path: str
    folder_name: str
    relative_path: str
    confidence: float

@type_check_only
class UnclassifiedFolderEntry(TypedDict):
    original_path: str
    folder_name: str
    error: str

@type_check_only
class FolderSubcategory(TypedDict):
    folders: list[ClassifiedFolderEntry]

@type_check_only
class FolderCategory(TypedDict):
    subcategories: dict[str, FolderSubcategory]

@type_check_only
class OrganizedFolders(TypedDict):
    categories: dict[str, FolderCategory]
    unclassified: list[UnclassifiedFolderEntry]

@type_check_only
class FolderOperation(TypedDict):
    source: str
    target: str
    operation: FolderOperationKind

@type_check_only
class FailedFolderOperation(TypedDict):
    source: str
    target: str
    error: str

@type_check_only
class FolderOperationResults(TypedDict):
    success: list[FolderOperation]
    failed: list[FailedFolderOperation]

# Models and classes

class FileClassification(BaseModel):
    category: str
    subcategory: str
    confidence: float

class FolderClassification(BaseModel):
    category: str
    subcategory: str
    confidence: float

class FileLoadTimeoutException(Exception): ...

class WatchdogTimer:
    timeout: float
    callback: Callable[[], object] | None
    timer: threading.Timer | None
    is_active: bool
    def __init__(self, timeout: float, callback: Callable[[], object] | None = None) -> None: ...
    def _timeout_handler(self) -> None: ...
    def start(self) -> None: ...
    def stop(self) -> None: ...

class _NoOpLock:
    def acquire(self, timeout: float | None = None) -> Literal[True]: ...
    def release(self) -> None: ...
    def __enter__(self) -> _NoOpLock: ...
    def __exit__(self, *args: object) -> None: ...

# Globals and flags

processed_count: int
HAS_CRASH_HANDLER: bool
HAS_PANDAS: bool
HAS_DOCX2TXT: bool
HAS_XLRD: bool
HAS_EXTRACT_MSG: bool
HAS_ODFPY: bool
HAS_CALAMINE: bool
# None until the first use of Office automation.
HAS_WIN32COM: bool | None
HAS_ANTIWORD: bool
HAS_PYTESSERACT: bool
HAS_OPENCV: bool

_PIL_LOCK: threading.Lock
_PYMUPDF_LOCK: threading.Lock
_PANDAS_LOCK: threading.Lock
_POWERPOINT_LOCK: threading.Lock
_SANITIZE_LOCK: threading.RLock
_LLM_GLOBAL_LOCK: _NoOpLock
_thread_local: threading.local
_PIL_CRASH_SENTINEL_DIR: str
_PIL_CRASH_DETECTED: bool
_FILE_TYPE_SYNONYMS: list[set[str]]
# The model's similarity of two lower-case names, in sorted order.
_similarity_cache: dict[tuple[str, str], float]
# Whether files are read in reading processes; false where none can start, and in a reader.
_READING_APART: bool
# The reading processes that wait for work: (process, connection, what it holds open, since).
_READING_PROCESSES: list[tuple[subprocess.Popen[bytes], Any, list[Any], float]]

class _ReadingAbandoned(BaseException): ...

def _read_apart(channel: Any, lifeline: int) -> int: ...
def write_crash_log(*args: Any, **kwargs: Any) -> None: ...
def log_operation(*args: Any, **kwargs: Any) -> None: ...
def _debug_log_llm(msg: str) -> None: ...
def _check_win32com() -> bool: ...

# Time limits

def timeout_decorator[**P, R](
    timeout_seconds: int = 30,
) -> Callable[[Callable[P, R]], Callable[P, R]]: ...
def get_dynamic_timeout(file_path: str) -> int: ...
def load_document_with_timeout(
    file_path: str,
    max_chars: int = 5000,
    api_key: str = "",
    is_local: bool = False,
    image_recognition_method: ImageRecognitionMethod = "tesseract",
    timeout: int = 30,
    use_dynamic_timeout: bool = True,
    online_model: str | None = None,
    api_base: str | None = None,
    model_name: str | None = None,
    moonshot_key: str | None = None,
    doubao_info: dict[str, Any] | None = None,
) -> list[Document]: ...
def _is_local_llm(llm: LanguageModelClient) -> bool: ...
def safe_classify_document(
    content: str,
    llm: LanguageModelClient,
    custom_prompt: str | None = None,
    filename: str | None = None,
    reference_items: ReferenceItems | None = None,
    language: Language = "Chinese",
) -> FileClassification: ...
def safe_match_existing_categories(
    content: str,
    existing_categories: list[str],
    llm: LanguageModelClient,
    custom_prompt: str = "",
    filename: str | None = None,
    reference_items: ReferenceItems | None = None,
    language: Language = "Chinese",
) -> str: ...

# classify_document and match_existing_categories under a 30-second limit.
def _safe_classify_document_with_timeout(*args: Any, **kwargs: Any) -> FileClassification: ...
def _safe_match_existing_categories_with_timeout(*args: Any, **kwargs: Any) -> str: ...

# Images

def encode_image_to_base64(image_path: str) -> str: ...
def recognize_image_with_llava(image_path: str, max_chars: int = 5000) -> str: ...
def recognize_image_with_moonshot(
    image_path: str, api_key: str, max_chars: int = 5000
) -> str | None: ...
def _recognize_image_with_moonshot_fallback(
    image_path: str, api_key: str, max_chars: int = 5000
) -> str: ...
def _check_pil_crash_history() -> None: ...
def _set_pil_sentinel() -> None: ...
def _clear_pil_sentinel() -> None: ...
def _compress_image_in_subprocess(image_path: str, max_size: int, quality: int) -> bytes: ...
def compress_image_for_api(image_path: str, max_size: int = 1024, quality: int = 75) -> bytes: ...
def _get_thread_local_client(api_key: str, api_base: str) -> openai.OpenAI: ...
def recognize_image_with_online_model(
    image_path: str, api_key: str, api_base: str, model_name: str, max_chars: int = 5000
) -> str | None: ...
def _recognize_image_with_online_model_fallback(
    image_path: str, api_key: str, api_base: str, model_name: str, max_chars: int = 5000
) -> str: ...
def preprocess_image_for_ocr(image_path: str) -> str: ...
def recognize_image_with_basic_ocr(image_path: str, max_chars: int = 5000) -> str: ...

# Extraction

class _HTMLTextExtractor(html.parser.HTMLParser):
    parts: list[str]
    _skip: bool
    def __init__(self) -> None: ...
    def handle_starttag(self, tag: str, attrs: list[tuple[str, str | None]]) -> None: ...
    def handle_endtag(self, tag: str) -> None: ...
    def handle_data(self, data: str) -> None: ...
    def get_text(self) -> str: ...

def _strip_html_tags(html_content: str) -> str: ...
def extract_epub_content(file_path: str, max_chars: int = 5000) -> ExtractionResult: ...
def extract_mobi_content(file_path: str, max_chars: int = 5000) -> ExtractionResult: ...
def extract_docx_content(file_path: str, max_chars: int = 5000) -> ExtractionResult: ...
def extract_doc_content(
    file_path: str, max_chars: int = 5000, is_local: bool = False, moonshot_key: str = ""
) -> ExtractionResult: ...
def extract_xlsx_content(file_path: str, max_chars: int = 5000) -> ExtractionResult: ...
def extract_xls_content(
    file_path: str, max_chars: int = 5000, is_local: bool = False, moonshot_key: str = ""
) -> ExtractionResult: ...
def extract_pptx_content(
    file_path: str,
    max_chars: int = 5000,
    api_key: str = "",
    is_local: bool = False,
    moonshot_key: str = "",
) -> ExtractionResult: ...
def extract_ppt_content(
    file_path: str,
    max_chars: int = 5000,
    api_key: str = "",
    is_local: bool = False,
    moonshot_key: str = "",
) -> ExtractionResult: ...

# Loading

def get_file_metadata(file_path: str) -> str: ...
def load_document(
    file_path: str,
    max_chars: int = 5000,
    api_key: str = "",
    is_local: bool = False,
    image_recognition_method: ImageRecognitionMethod = "tesseract",
    online_model: str | None = None,
    api_base: str | None = None,
    model_name: str | None = None,
    moonshot_key: str | None = None,
    doubao_info: dict[str, Any] | None = None,
) -> list[Document]: ...

# Classification and clients

def retry_on_rate_limit[R](
    func: Callable[..., R],
    *args: Any,
    max_retries: int = 3,
    base_delay: float = 2,
    **kwargs: Any,
) -> R: ...
def classify_document_with_custom_prompt_priority(
    content: str,
    llm: LanguageModelClient,
    custom_prompt: str | None = None,
    filename: str | None = None,
    reference_items: ReferenceItems | None = None,
    language: Language = "Chinese",
    refined_info: dict[str, Any] | None = None,
) -> FileClassification: ...
def classify_document(
    content: str,
    llm: LanguageModelClient,
    custom_prompt: str | None = None,
    filename: str | None = None,
    reference_items: ReferenceItems | None = None,
    language: Language = "Chinese",
) -> FileClassification: ...
def match_existing_categories(
    content: str,
    existing_categories: list[str],
    llm: LanguageModelClient,
    custom_prompt: str = "",
    filename: str | None = None,
    reference_items: ReferenceItems | None = None,
    language: Language = "Chinese",
) -> str: ...

_OWN_HTTP_CLIENTS: weakref.WeakSet[httpx.Client]

def _create_thread_safe_http_client() -> httpx.Client: ...
def _force_close_llm_client(llm: LanguageModelClient) -> None: ...
def _classify_with_hard_timeout[R](
    classify_func: Callable[..., R],
    timeout_seconds: float = 60,
    llm_to_close: LanguageModelClient | None = None,
    **kwargs: Any,
) -> R: ...
def create_llm(
    llm_type: ClientKind = "openai",
    model_name: str = "gpt-3.5-turbo",
    api_base: str | None = None,
    api_key: str | None = None,
    temperature: float = 0.0,
) -> LanguageModelClient: ...
def test_custom_api(
    api_base: str, api_key: str, model_name: str = "gpt-3.5-turbo"
) -> tuple[bool, str]: ...
def clean_llm_response(response: str) -> str: ...
def test_reference_items_functionality() -> None: ...
def check_network_connectivity(api_base: str | None = None, timeout: int = 10) -> bool: ...
def create_robust_llm(
    llm_type: ClientKind = "openai",
    model_name: str = "gpt-3.5-turbo",
    api_base: str | None = None,
    api_key: str | None = None,
    temperature: float = 0.0,
    max_retries: int = 1,
    timeout: int = 60,
) -> LanguageModelClient: ...
def safe_file_operation[R](
    operation_func: Callable[..., R], *args: Any, max_retries: int = 3, **kwargs: Any
) -> R | None: ...

# One file

def remove_empty_directories(directory: str) -> None: ...
def get_existing_categories(output_dir: str) -> list[str]: ...
def get_file_info(file_path: str) -> FileBasicInfo: ...
def process_single_file(
    file_info: FileEntry,
    llm: LanguageModelClient,
    api_key: str,
    is_local: bool,
    match_existing: bool,
    existing_categories: list[str],
    custom_prompt: str,
    image_recognition_method: ImageRecognitionMethod,
    processed_files: set[str],
    processed_files_lock: threading.Lock,
    progress_callback: ProgressCallback | None = None,
    total_files: int = 0,
    output_base_dir: str | None = None,
    reference_items: ReferenceItems | None = None,
    max_retries: int = 3,
    retry_delay: float = 1.0,
    language: Language = "Chinese",
    enable_cache: bool = True,
    online_model: str | None = None,
    api_base: str | None = None,
    model_name: str | None = None,
    moonshot_key: str | None = None,
    doubao_info: dict[str, Any] | None = None,
) -> FileResult: ...
def _extract_category_core(name: str) -> str: ...
def _get_synonym_group(name: str) -> set[str] | None: ...
def _match_existing_category(new_name: str, existing_dict: dict[str, Any]) -> str: ...
def _post_merge_categories(organized_files: OrganizedFiles) -> OrganizedFiles: ...

# Organising

def process_directory_with_custom_prompt_priority(
    files_to_process: list[FileEntry],
    output_base_dir: str,
    is_local: bool = False,
    confidence_threshold: float = 0.8,
    match_existing: bool = False,
    reference_items: ReferenceItems | None = None,
    custom_prompt: str | None = None,
    image_recognition_method: ImageRecognitionMethod = "tesseract",
    llm_type: ClientKind = "openai",
    model_name: str = "gpt-3.5-turbo",
    api_base: str | None = None,
    api_key: str | None = None,
    max_workers: int = 4,
    tesseract_path: str | None = None,
    progress_callback: ProgressCallback | None = None,
    enable_aggregation: bool = True,
    max_categories: int = 8,
    enable_deduplication: bool = False,
    language: Language = "Chinese",
    enable_custom_prompt_priority: bool = True,
    online_model: str | None = None,
    moonshot_key: str | None = None,
    doubao_info: dict[str, Any] | None = None,
) -> OrganizedFiles: ...
def _process_directory_with_priority(
    files_to_process: list[FileEntry],
    output_base_dir: str,
    is_local: bool,
    confidence_threshold: float,
    match_existing: bool,
    reference_items: ReferenceItems | None,
    custom_prompt: str,
    image_recognition_method: ImageRecognitionMethod,
    llm_type: ClientKind,
    model_name: str,
    api_base: str | None,
    api_key: str | None,
    max_workers: int,
    tesseract_path: str | None,
    progress_callback: ProgressCallback | None,
    enable_aggregation: bool,
    max_categories: int,
    enable_deduplication: bool,
    language: Language,
    online_model: str | None = None,
    moonshot_key: str | None = None,
    doubao_info: dict[str, Any] | None = None,
) -> OrganizedFiles: ...
def process_directory(
    files_to_process: list[FileEntry],
    output_base_dir: str,
    is_local: bool = False,
    confidence_threshold: float = 0.8,
    match_existing: bool = False,
    reference_items: ReferenceItems | None = None,
    custom_prompt: str | None = None,
    image_recognition_method: ImageRecognitionMethod = "tesseract",
    llm_type: ClientKind = "openai",
    model_name: str = "gpt-3.5-turbo",
    api_base: str | None = None,
    api_key: str | None = None,
    max_workers: int = 4,
    tesseract_path: str | None = None,
    progress_callback: ProgressCallback | None = None,
    enable_aggregation: bool = True,
    max_categories: int = 8,
    enable_deduplication: bool = False,
    language: Language = "Chinese",
    moonshot_key: str | None = None,
    doubao_info: dict[str, Any] | None = None,
) -> OrganizedFiles: ...

# Renaming

def _extract_filename_structure(filename: str) -> FilenameStructure: ...
def rename_file_by_content(
    file_path: str,
    llm: LanguageModelClient,
    api_key: str,
    is_local: bool,
    custom_prompt: str = "",
    max_chars: int = 5000,
    keep_extension: bool = True,
    image_recognition_method: ImageRecognitionMethod = "tesseract",
    language: Language = "Chinese",
    online_model: str | None = None,
    api_base: str | None = None,
    model_name: str | None = None,
    file_metadata: dict[str, Any] | None = None,
    moonshot_key: str | None = None,
    doubao_info: dict[str, Any] | None = None,
) -> str: ...
def rename_single_file_thread_safe(
    file_path: str,
    llm: LanguageModelClient,
    api_key: str,
    is_local: bool,
    custom_prompt: str = "",
    max_chars: int = 5000,
    keep_extension: bool = True,
    image_recognition_method: ImageRecognitionMethod = "tesseract",
    progress_callback: ProgressCallback | None = None,
    file_index: int = 0,
    total_files: int = 0,
    language: Language = "Chinese",
    online_model: str | None = None,
    api_base: str | None = None,
    model_name: str | None = None,
) -> RenameResult: ...
def rename_files_batch(
    file_paths: list[str],
    llm: LanguageModelClient,
    api_key: str,
    is_local: bool,
    custom_prompt: str = "",
    max_chars: int = 5000,
    keep_extension: bool = True,
    image_recognition_method: ImageRecognitionMethod = "tesseract",
    max_workers: int = 5,
    progress_callback: ProgressCallback | None = None,
    status_callback: StatusCallback | None = None,
    language: Language = "Chinese",
    online_model: str | None = None,
    api_base: str | None = None,
    model_name: str | None = None,
) -> list[RenameResult]: ...

# Consolidation

def merge_similar_categories(
    organized_files: OrganizedFiles,
    similarity_threshold: float = 0.8,
    llm: LanguageModelClient | None = None,
) -> OrganizedFiles: ...
def intelligent_aggregate_categories(
    organized_files: OrganizedFiles,
    llm: LanguageModelClient | None = None,
    max_categories: int = 8,
    language: Language = "Chinese",
) -> OrganizedFiles: ...
def simple_aggregate_categories(
    organized_files: OrganizedFiles, max_categories: int = 8, language: Language = "Chinese"
) -> OrganizedFiles: ...
def apply_aggregation_plan(
    organized_files: OrganizedFiles, aggregation_plan: AggregationPlan
) -> OrganizedFiles: ...
def apply_aggregation_mapping(
    organized_files: OrganizedFiles, category_mapping: CategoryMapping
) -> OrganizedFiles: ...
def get_predefined_category_mapping(language: Language = "Chinese") -> dict[str, list[str]]: ...
def apply_predefined_category_mapping(
    organized_files: OrganizedFiles, language: Language = "Chinese"
) -> OrganizedFiles: ...
def simple_merge_categories(organized_files: OrganizedFiles) -> OrganizedFiles: ...
def levenshtein_distance(s1: Sequence[Hashable], s2: Sequence[Hashable]) -> int: ...
def are_categories_similar(
    cat1: str, cat2: str, llm: LanguageModelClient, threshold: float = 0.8
) -> bool: ...
def are_categories_similar_simple(cat1: str, cat2: str) -> bool: ...
def calculate_content_hash(file_path: str, timeout: int = 30) -> str: ...
def deduplicate_files_by_content[E: Mapping[str, Any]](
    files_to_process: list[E], progress_callback: ProgressCallback | None = None
) -> list[E]: ...
def select_file_to_keep[E: Mapping[str, Any]](duplicate_files: list[E]) -> E | None: ...

# Folders

def scan_folder_structure(root_path: str) -> list[FolderEntry]: ...
def safe_classify_folder(
    folder_name: str,
    llm: LanguageModelClient,
    custom_prompt: str | None = None,
    relative_path: str | None = None,
    reference_items: ReferenceItems | None = None,
    language: Language = "Chinese",
) -> FolderClassification: ...
def classify_folder(
    folder_name: str,
    llm: LanguageModelClient,
    custom_prompt: str | None = None,
    relative_path: str | None = None,
    reference_items: ReferenceItems | None = None,
    language: Language = "Chinese",
) -> FolderClassification: ...
def process_folder_classification(
    folders_to_process: list[FolderEntry],
    output_base_dir: str,
    custom_prompt: str | None = None,
    reference_items: ReferenceItems | None = None,
    llm_type: ClientKind = "openai",
    model_name: str = "gpt-3.5-turbo",
    api_base: str | None = None,
    api_key: str | None = None,
    max_workers: int = 4,
    progress_callback: ProgressCallback | None = None,
    language: Language = "Chinese",
) -> OrganizedFolders: ...
def move_or_copy_folders(
    organized_folders: OrganizedFolders,
    output_base_dir: str,
    is_copy: bool = False,
    progress_callback: ProgressCallback | None = None,
) -> FolderOperationResults: ...
