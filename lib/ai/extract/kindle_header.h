#pragma once

#include <string_view>

namespace ai {

// Whether a header of this MOBI or AZW3 book announces more metadata entries than it has room for.
// The unpacker trusts that number: it would add up to four billion entries, until memory runs out.
// Any bytes may be given.
bool overstates_its_metadata(std::string_view book);

}  // namespace ai
