#pragma once

#include <string_view>

namespace ai {

// Whether the bytes begin as those of a book that the unpacker takes: a Palm database of the type
// of MOBI books, or of Palm text.
bool is_kindle_book(std::string_view book);

// Whether a header of this MOBI or AZW3 book announces more metadata entries than it has room for.
// The unpacker trusts that number: it would add up to four billion entries, until memory runs out.
// Any bytes may be given.
bool overstates_its_metadata(std::string_view book);

}  // namespace ai
