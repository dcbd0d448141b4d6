#include "loading/pdf_renderer.h"

#include <cmath>

#include "core/globals.h"
#include "support/error.h"
#include "support/globals.h"
#include "support/paths.h"
#include "support/regex.h"
#include "support/threads.h"

namespace ai {
namespace {

constexpr double kScale = 1.5;
constexpr double kMaxPixels = 32e6;  // An A0 poster has 18 million.

LockGuard lock_library() { return LockGuard(globals::kPyMuPdfLock.get()); }

// PyMuPDF opens the file by its name again: it is given a name of the file that was opened here,
// where the system has one. It refuses a name that is no valid Unicode, so such a file is handed
// over in memory.
py::object open_document(const py::object& pymupdf, const Text& path) {
  return with(path::open_binary(path), [&](const py::object& file) {
    const Text name = path::name_of_open_file(file, path);
    constexpr Regex kSurrogate{R"([\ud800-\udfff])"};
    const py::dict arguments =
        kSurrogate.search(name) ? py::dict("stream"_a = file.attr("read")(), "filetype"_a = "pdf")
                                : py::dict("filename"_a = name, "filetype"_a = "pdf");
    const LockGuard guard = lock_library();
    return path::naming_path_in_errors(name, path,
                                       [&] { return pymupdf.attr("open")(**arguments); });
  });
}

// A page of a few bytes may claim a size whose picture would take gigabytes.
double scale_for(const py::object& page) {
  const py::object bounds = page.attr("rect");
  const double area = to_float(bounds.attr("width")) * to_float(bounds.attr("height"));
  return area * kScale * kScale > kMaxPixels ? std::sqrt(kMaxPixels / area) : kScale;
}

}  // namespace

void PdfRenderer::run(const py::object& pymupdf, const Text& path,
                      const std::function<void(PdfRenderer&)>& body) {
  PdfRenderer renderer(pymupdf, path);
  finally([&] { body(renderer); }, [&] { renderer.close(); });
}

PdfRenderer::PdfRenderer(py::object pymupdf, const Text& path)
    : pymupdf_(std::move(pymupdf)), document_(open_document(pymupdf_, path)) {}

Int PdfRenderer::page_count() const {
  const LockGuard guard = lock_library();
  return to_int(document_.attr("page_count"));
}

void PdfRenderer::render(Int index) {
  const LockGuard guard = lock_library();
  pixmap_ = py::object();  // A page that was never saved, so that only one is held.
  const py::object page = document_[py::int_(index)];
  const double scale = scale_for(page);
  pixmap_ = page.attr("get_pixmap")("matrix"_a = pymupdf_.attr("Matrix")(scale, scale));
}

py::bytes PdfRenderer::png() {
  const LockGuard guard = lock_library();
  return std::exchange(pixmap_, py::object()).attr("tobytes")("png");
}

void PdfRenderer::close() {
  const LockGuard guard = lock_library();
  pixmap_ = py::object();
  std::exchange(document_, py::object()).attr("close")();
}

}  // namespace ai
