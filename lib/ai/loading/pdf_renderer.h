#pragma once

#include "support/text.h"

namespace ai {

// A PDF open in PyMuPDF, which turns its pages into pictures, one at a time.
//
// PyMuPDF is not thread-safe, so each method holds a process-wide lock while it runs, and no object
// of PyMuPDF's leaves this class. Between calls the lock is free.
class PdfRenderer {
 public:
  // Opens the file with the module `pymupdf`, runs `body` and closes the file on every way out.
  static void run(const py::object& pymupdf, const Text& path,
                  const std::function<void(PdfRenderer&)>& body);

  PdfRenderer(const PdfRenderer&) = delete;
  PdfRenderer& operator=(const PdfRenderer&) = delete;

  Int page_count() const;
  // Renders the page with that index into memory; an outsized one at a smaller scale.
  void render(Int index);
  // The page rendered last, as PNG; frees the page's memory even when that fails.
  py::bytes png();

 private:
  PdfRenderer(py::object pymupdf, const Text& path);
  void close();

  py::object pymupdf_;
  py::object document_;
  py::object pixmap_;
};

}  // namespace ai
