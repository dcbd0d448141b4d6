/*
 * Makes a temporary PNG of an image that is easier for OCR to read, in two stages. Pillow first
 * writes a copy with more contrast, sharpness and brightness; then OpenCV, if present, turns that
 * copy into black and white in place. The source file is only read. The path returned is either
 * the new copy, which the caller has to delete, or the source's own path after a failure.
 */
#include "vision/preprocessing.h"

#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"
#include "vision/image_file.h"

namespace ai {
namespace {

// The name of a class in Pillow's ImageEnhance and its strength, where 1.0 would leave the picture
// as it is.
struct Enhancement {
  const char* enhancer;
  double factor;
};

constexpr std::array kEnhancements{Enhancement{"Contrast", 1.5}, Enhancement{"Sharpness", 1.2},
                                   Enhancement{"Brightness", 1.1}};

// OpenCV accepts only odd sides for this kernel.
constexpr std::pair kBlurKernel{3, 3};
constexpr std::pair kClosingKernel{2, 2};
constexpr int kWhite = 255;
// A pixel turns white unless it is at least kInkMargin darker than the square around it.
constexpr int kNeighbourhoodSide = 11;
// With a weighted mean of 200 around it, a pixel of 199 turns white and one of 198 turns black.
constexpr int kInkMargin = 2;

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the original, then its copy; one caller.
void write_enhanced(const Text& image_path, const Text& copy) {
  const LockGuard lock(globals::kPilLock.get());
  with_image(image_path, [&](py::object image) {
    if (Text(image.attr("mode")) != "RGB") image = image.attr("convert")("RGB");
    for (const auto& [enhancer, factor] : kEnhancements) {
      // Each step works on the result of the one before, so the order in kEnhancements affects the
      // outcome.
      image = globals::kImageEnhance.get().attr(enhancer)(image).attr("enhance")(factor);
    }
    image.attr("save")(copy, "PNG");
  });
}

// Turns the file into pure black and white. Returns false when OpenCV cannot read it.
bool binarise(const Text& file) {
  file.attr("encode")("utf-8");  // Throws for a path that would crash OpenCV.
  const py::object cv2 = globals::kCv2.get();
  const py::object numpy = globals::kNumpy.get();
  py::object image = cv2.attr("imread")(file);
  // imread reports an unreadable file by returning None, not by throwing.
  if (image.is_none()) return false;
  // adaptiveThreshold takes a single channel only, so the colours have to go first. The blur then
  // evens out single noisy pixels that would otherwise become black dots.
  image = cv2.attr("cvtColor")(image, cv2.attr("COLOR_BGR2GRAY"));
  image = cv2.attr("GaussianBlur")(image, kBlurKernel, 0);
  image = cv2.attr("adaptiveThreshold")(image, kWhite, cv2.attr("ADAPTIVE_THRESH_GAUSSIAN_C"),
                                        cv2.attr("THRESH_BINARY"), kNeighbourhoodSide, kInkMargin);
  // Closing grows the white areas and then shrinks them back, which fills tiny black specks in the
  // paper.
  image = cv2.attr("morphologyEx")(image, cv2.attr("MORPH_CLOSE"),
                                   numpy.attr("ones")(kClosingKernel, numpy.attr("uint8")));
  // imwrite can report a failure through its result alone, which would otherwise go unnoticed.
  if (!truthy(cv2.attr("imwrite")(file, image))) raise(PyExc_OSError, fmt("无法写入 {}", file));
  return true;
}

void write_copy(const Text& image_path, const Text& copy) {
  write_enhanced(image_path, copy);
  // The copy is already usable at this point. An exception from OpenCV is therefore logged and
  // goes no further.
  if (globals::kHasOpenCv.is_set()) {
    attempt(
        [&] {
          if (binarise(copy)) log::info("OpenCV高级预处理完成: {}", image_path);
        },
        [](const Error& error) { log::warning("OpenCV处理失败，使用PIL结果: {}", error); });
  }
  log::info("图片预处理完成: {} -> {}", image_path, copy);
}

// The path of the copy.
Text preprocessed(const Text& image_path) {
  path::refuse_special_file(image_path);
  Text copy = path::temporary("enhanced_", ".png");
  // The caller learns the path only on success, so a copy left by a failure has to be removed
  // here.
  on_any_error([&] { write_copy(image_path, copy); },
               [&] { best_effort([&] { path::remove(copy); }); });
  return copy;
}

const apart::Reading kPreprocessed{"ocr-preprocessing", preprocessed};

}  // namespace

// A result equal to `image_path` means that there is no copy. Callers have to compare the two
// before they delete anything, as recognize_image_with_basic_ocr does.
Text preprocess_image_for_ocr(const Text& image_path) {
  return attempt([&] { return kPreprocessed(image_path); },
                 [&](const Error& error) {
                   log::warning("图片预处理失败，使用原始图片: {}", error);
                   return image_path;
                 });
}

}  // namespace ai
