#pragma once

#include "support/text.h"

namespace ai {

// Fingerprints files. Keep one for a row of files: it looks up Python's functions only once.
class ContentHasher {
 public:
  ContentHasher();

  // The MD5 digest, in hexadecimal, of a file's size and its content. Of a file above 128 KiB only
  // 64 KiB each at the start, the middle and the end are read, so equal hashes do not prove equal
  // files. The empty text for an empty file and after any error, which is logged.
  Text hash(const Text& file_path) const;

 private:
  Text digest(const Text& file_path) const;

  py::object size_of_;
  py::object open_;
  py::object md5_;
};

}  // namespace ai
