/*
 * Compares category names by their letters and digits alone. resembles and merges_with share the
 * containment and prefix tests but limit edits differently: one by share of the longer name, the
 * other by count. "photos" and "fotos" are two edits apart: 2/6 exceeds 0.3, so they do not
 * resemble each other, yet they merge.
 */
#include "consolidate/spelling.h"

#include "consolidate/edit_distance.h"
#include "support/regex.h"

namespace ai {
namespace {

constexpr std::size_t kPrefixLength = 3;
constexpr double kMaxShareOfEdits = 0.3;
// Without this minimum, three allowed edits would merge any two names of three letters, such as
// "pdf" and "doc".
constexpr std::size_t kMinLengthToJudge = 4;
constexpr Int kMaxEdits = 3;

Text letters_and_digits(const Text& name) {
  constexpr Regex kOtherCharacters{R"([\W_]+)"};
  // Sigma is the one letter whose lower case would depend on its place in the word.
  return kOtherCharacters.remove(name).replace("Σ", "σ").lower();
}

}  // namespace

// letters_ is built from the member name_, which is declared and so initialised first; the
// parameter has been moved from by then. Lengths count code points, so a Chinese character counts
// as one.
Spelling::Spelling(Text name)
    : name_(std::move(name)), letters_(letters_and_digits(name_).code_points()) {}

bool Spelling::resembles(const Spelling& other) const {
  // An empty string is contained in every other, so nests_with would match anything. The check
  // also keeps the division below from having a zero divisor.
  if (empty() || other.empty()) return name_ == other.name_;
  if (nests_with(other) || begins_like(other)) return true;
  const auto edits = static_cast<double>(levenshtein_distance(letters_, other.letters_));
  const auto longer = static_cast<double>(std::max(letters_.size(), other.letters_.size()));
  return edits / longer <= kMaxShareOfEdits;
}

bool Spelling::merges_with(const Spelling& other) const {
  if (empty() || other.empty()) return name_ == other.name_;
  if (nests_with(other)) return true;
  if (std::min(letters_.size(), other.letters_.size()) < kMinLengthToJudge) return false;
  return begins_like(other) || levenshtein_distance(letters_, other.letters_) <= kMaxEdits;
}

bool Spelling::nests_with(const Spelling& other) const {
  return letters_.find(other.letters_) != std::u32string::npos ||
         other.letters_.find(letters_) != std::u32string::npos;
}

// compare stops at the end of a shorter name, so a name of one or two characters begins like an
// identical one only.
bool Spelling::begins_like(const Spelling& other) const {
  return letters_.compare(0, kPrefixLength, other.letters_, 0, kPrefixLength) == 0;
}

}  // namespace ai
