#include "extract/raw_scan.h"

#include <cstdint>

#include "support/paths.h"

namespace ai {
namespace {

// Decoding holds the GIL, so it is done in pieces that take about a millisecond.
constexpr Int kChunkBytes = Int{128} * 1024;

// How far into the file each encoding looks. Real documents keep their text near their start,
// before the pictures; without a bound, a file with no text, or a sparse one of many gigabytes,
// would be read whole, four times.
constexpr Int kScannedBytes = Int{64} * 1024 * 1024;
static_assert(kScannedBytes % kChunkBytes == 0, "every read before the bound is a whole chunk");

// Fewer runs than this are taken for chance.
constexpr Int kMinRuns = 4;

// A set of characters of the Basic Multilingual Plane.
class CharacterSet {
 public:
  constexpr CharacterSet with_range(char32_t first, char32_t last) const {
    CharacterSet larger = *this;
    for (char32_t c = first; c <= last; ++c) larger.words_[c / kBits] |= Word{1} << (c % kBits);
    return larger;
  }

  constexpr CharacterSet with(std::u32string_view characters) const {
    CharacterSet larger = *this;
    for (const char32_t c : characters) larger = larger.with_range(c, c);
    return larger;
  }

  constexpr bool contains(char32_t c) const {
    return c < kPlane && (words_[c / kBits] >> (c % kBits) & 1U) != 0;
  }

 private:
  using Word = std::uint64_t;
  static constexpr char32_t kBits = 64;
  static constexpr char32_t kPlane = 0x10000;

  std::array<Word, kPlane / kBits> words_{};
};

constexpr std::u32string_view kWhiteSpace =
    U"\t\n\v\f\r\x1c\x1d\x1e\x1f \x85\xa0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007"
    U"\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000";

constexpr CharacterSet kLetters =
    CharacterSet().with_range('a', 'z').with_range('A', 'Z').with_range(0x4E00, 0x9FFF);
constexpr CharacterSet kDocProse = kLetters.with_range('0', '9').with(kWhiteSpace).with(U".,;!?");
constexpr CharacterSet kPptProse = kDocProse.with(U"：；。，、？！\"（）()");

// What makes a run: a letter, and all the characters of `prose` that follow it.
struct RunRule {
  const CharacterSet& prose;
  std::ptrdiff_t min_length;
  std::ptrdiff_t runs_wanted;
};

// Finds the first runs of a text that arrives in pieces. It does not need the GIL.
class RunFinder {
 public:
  explicit RunFinder(const RunRule& rule) : rule_(rule) {}

  bool satisfied() const { return std::ssize(runs_) == rule_.runs_wanted; }
  const std::vector<std::u32string>& runs() const { return runs_; }

  void feed(std::u32string_view piece, bool is_last) {
    const auto is_prose = [this](char32_t c) { return rule_.prose.contains(c); };
    auto position = piece.begin();
    do {
      if (open_run_.empty()) position = next_start(position, piece.end());
      const auto stop = std::find_if_not(position, piece.end(), is_prose);
      open_run_.append(position, stop);
      position = stop;
      if (position != piece.end() || is_last) end_run();
    } while (position != piece.end() && !satisfied());
  }

 private:
  using Position = std::u32string_view::const_iterator;

  // The next letter that may begin a run, in this piece or reaching into the next one. search_n
  // crosses binary data in strides of the shortest run's length.
  Position next_start(Position from, Position end) const {
    Position stretch =
        std::search_n(from, end, rule_.min_length, rule_.prose,
                      [](char32_t c, const CharacterSet& prose) { return prose.contains(c); });
    if (stretch == end) stretch -= std::min(end - from, rule_.min_length);
    return std::find_if(stretch, end, [](char32_t c) { return kLetters.contains(c); });
  }

  void end_run() {
    if (std::ssize(open_run_) >= rule_.min_length) runs_.push_back(std::move(open_run_));
    open_run_.clear();
  }

  RunRule rule_;
  std::u32string open_run_;
  std::vector<std::u32string> runs_;
};

// Decodes a file chunk by chunk, skipping the bytes that are not valid.
using Decoder = std::function<std::u32string(const py::bytes& chunk, bool is_last)>;

// Python's codec calls its error handler for each stray surrogate, and pictures are full of them.
// Every chunk but the last must have an even size.
class Utf16Decoder {
 public:
  std::u32string operator()(std::string_view bytes, bool /*is_last*/) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::u32string text(bytes.size() / 2, U'\0');
    auto end = text.begin();
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char32_t unit = char32_t{byte(i)} | char32_t{byte(i + 1)} << 8U;
      if (!Py_UNICODE_IS_SURROGATE(unit)) {
        *end++ = unit;
      } else if (Py_UNICODE_IS_HIGH_SURROGATE(previous_) && Py_UNICODE_IS_LOW_SURROGATE(unit)) {
        *end++ = Py_UNICODE_JOIN_SURROGATES(previous_, unit);
      }
      previous_ = unit;
    }
    text.erase(end, text.end());
    return text;
  }

 private:
  char32_t previous_ = 0;
};

bool is_ascii(std::string_view bytes) {
  return std::ranges::all_of(bytes,
                             [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

Decoder make_decoder(std::string_view encoding) {
  if (encoding == "utf-16le") return Utf16Decoder();
  const py::object codec = import_from("codecs", "getincrementaldecoder")(encoding)("ignore");
  return [codec](const py::bytes& chunk, bool is_last) {
    // The other encodings write ASCII as itself, and files of these formats hold long stretches
    // of it, which Python's codec for GBK decodes a character at a time. A character that the
    // last chunk left unfinished would take in the first bytes of this one.
    const std::string_view bytes = chunk;
    const bool has_unfinished_character = truthy(codec.attr("getstate")()[py::int_(0)]);
    if (has_unfinished_character || !is_ascii(bytes)) {
      return Text(codec.attr("decode")(chunk, is_last)).code_points();
    }
    return std::u32string(bytes.begin(), bytes.end());
  };
}

std::vector<Text> first_runs(const py::object& file, const char* encoding, const RunRule& rule) {
  const Decoder decode = make_decoder(encoding);
  RunFinder finder(rule);
  file.attr("seek")(0);
  Int scanned = 0;
  for (bool at_end = false; !at_end && !finder.satisfied();) {
    const py::bytes chunk = file.attr("read")(kChunkBytes);
    scanned += length(chunk);
    at_end = length(chunk) < kChunkBytes || scanned >= kScannedBytes;
    const std::u32string piece = decode(chunk, at_end);
    const py::gil_scoped_release unlocked;
    finder.feed(piece, at_end);
  }
  std::vector<Text> runs;
  for (const std::u32string& run : finder.runs()) runs.push_back(Text::from_code_points(run));
  return runs;
}

struct Scan {
  std::array<const char*, 4> encodings;
  RunRule rule;
  // Makes the text of the runs; nothing when that is too little.
  std::optional<Text> (*compose)(const std::vector<Text>& runs);
  FailureLine failure;
};

std::optional<Text> compose_doc(const std::vector<Text>& runs) {
  constexpr Int kTooShort = 50;
  Text text = Text(" ").join(runs);
  if (text.strip().size() <= kTooShort) return std::nullopt;
  return text;
}

std::optional<Text> compose_ppt(const std::vector<Text>& runs) {
  constexpr Int kPassageTooShort = 20;
  constexpr Int kTooShort = 100;
  std::vector<Text> passages;
  for (const Text& run : runs) {
    const Text passage = Text(" ").join(run.words());
    if (passage.size() > kPassageTooShort) passages.push_back(passage);
  }
  Text text = Text("\n\n").join(passages);
  if (text.size() <= kTooShort) return std::nullopt;
  log::info("✅ 文本提取成功，提取了 {} 个文本片段", passages.size());
  return text;
}

constexpr Scan kDocScan{.encodings = {"utf-8", "gbk", "utf-16le", "latin1"},
                        .rule = {.prose = kDocProse, .min_length = 6, .runs_wanted = 20},
                        .compose = compose_doc,
                        .failure = "基础文本提取失败: {}"};

constexpr Scan kPptScan{.encodings = {"utf-16le", "utf-8", "gbk", "latin1"},
                        .rule = {.prose = kPptProse, .min_length = 16, .runs_wanted = 30},
                        .compose = compose_ppt,
                        .failure = "PPT文本提取失败: {}"};

// Nothing also when the encoding fails, as it does in a frozen host that lacks its codec. Only an
// error of the file itself passes.
std::optional<Text> read_as(const py::object& file, const char* encoding, const Scan& scan) {
  return attempt(
      [&]() -> std::optional<Text> {
        const std::vector<Text> runs = first_runs(file, encoding, scan.rule);
        if (std::ssize(runs) < kMinRuns) return std::nullopt;
        return scan.compose(runs);
      },
      [](const Error& error) {
        if (error.is(PyExc_OSError)) error.raise();
      });
}

template <const Scan& kScan>
Found scan_file(const Text& path, Int max_chars) {
  const auto try_encodings = [&](const py::object& file) -> Found {
    for (const char* encoding : kScan.encodings) {
      if (const auto text = read_as(file, encoding, kScan)) {
        return Extraction{text->first(max_chars), fmt("文本提取({})", encoding)};
      }
    }
    return std::nullopt;
  };
  return with(path::open_binary(path), try_encodings);
}

const apart::Reading kScanOfDoc{"doc-scan", scan_file<kDocScan>};
const apart::Reading kScanOfPpt{"ppt-scan", scan_file<kPptScan>};

}  // namespace

Found scan_doc(const Text& path, Int max_chars) {
  return try_method(kDocScan.failure, [&] { return kScanOfDoc(path, max_chars); });
}

Found scan_ppt(const Text& path, Int max_chars) {
  return try_method(kPptScan.failure, [&] { return kScanOfPpt(path, max_chars); });
}

}  // namespace ai
