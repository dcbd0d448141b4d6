/*
 * Turns an image file into JPEG bytes, with Pillow in this process if possible and in a child
 * process otherwise. compress_image_for_api chooses the way: a recorded crash leads straight to
 * the child, and an exception here leads to it as a second try. The work in this process is one
 * Compression object, which sets the sentinel, takes the Pillow lock, then opens, decodes,
 * flattens, shrinks and encodes the picture. The sentinel file ties this to crash_markers.cpp, so
 * it has to be set before Pillow is touched and removed however the attempt ends.
 */
#include "vision/compression.h"

#include "apart/reading.h"
#include "core/globals.h"
#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"
#include "vision/compression_child.h"
#include "vision/crash_markers.h"
#include "vision/image_file.h"

namespace ai {
namespace {

Text mode_of(const py::object& image) { return image.attr("mode"); }

// One compression in this process; compression_child.cpp has the same conversion in Python.
// Each step is announced, so that after a crash the log's last line names the call that crashed.
class Compression {
 public:
  Compression(Text image_path, JpegLimits limits)
      : path_(std::move(image_path)), name_(path::base_name(path_)), limits_(limits) {}

  // The sentinel is removed in two places: run_under_lock does it on success, and the handler here
  // does it when an exception passes through. A process that ends in between leaves the file for
  // the next start to find.
  py::bytes run() const {
    set_pil_sentinel();
    // A sentinel that an interrupt left behind would pass for a crash at the next start.
    return on_any_error([&] { return run_under_lock(); }, clear_pil_sentinel);
  }

 private:
  // The pattern's type carries the number of values, so a step has to be written with as many
  // placeholders as it is given values.
  template <PythonValue... Values>
  void progress(FormatPattern<sizeof...(Values)> step, const Values&... values) const {
    log::info("🗜️ [compress] {}: {}", name_, fmt(step, values...));
  }

  py::bytes run_under_lock() const {
    progress("等待 PIL 锁...");
    // Held until the function returns, so the picture and its file are also closed under the lock.
    const LockGuard lock(globals::kPilLock.get());
    progress("获得 PIL 锁, 开始 Image.open()");
    return with(path::open_binary(path_), [&](const py::object& file) {
      const py::object image = open_image(file, path_);
      // `image` stays the picture that was opened, since in_rgb and shrunk hand back other
      // objects; that is the one to close. A failure to close it does not cost the finished JPEG.
      return finally(
          [&] {
            // Image.open reads little more than the header. Decoding as a step of its own makes a
            // broken picture fail here, and gives the log a line for it.
            decode(image);
            py::bytes jpeg = encode(shrunk(in_rgb(image)));
            report_saving(length(jpeg));
            clear_pil_sentinel();
            return jpeg;
          },
          [&] { best_effort([&] { image.attr("close")(); }); });
    });
  }

  void decode(const py::object& image) const {
    progress("open 成功 size={} mode={}", image.attr("size"), mode_of(image));
    progress("调用 img.load() 强制解码...");
    image.attr("load")();
    progress("load() 完成");
  }

  // A palette picture ("P") can have a transparent entry, so it goes the same way as the modes
  // with alpha. Other modes, such as greyscale "L" or "CMYK", are converted directly, and "RGB" is
  // returned as it is.
  py::object in_rgb(py::object image) const {
    const Text mode = mode_of(image);
    if (mode.is_one_of({"RGBA", "LA", "P"})) {
      progress("需要转换 {}->RGB (alpha_composite 方式)", mode);
      image = on_white(image);
    } else if (mode != "RGB") {
      progress("convert({}->RGB)...", mode);
      image = image.attr("convert")("RGB");
    }
    progress("RGB 转换完成, mode={}", mode_of(image));
    return image;
  }

  // JPEG has no alpha, and a plain conversion to RGB would bring out whatever colour lies under
  // transparent pixels. alpha_composite wants two RGBA pictures of the same size, hence the
  // conversion first and the background made to `image`'s size.
  py::object on_white(const py::object& image) const {
    const py::object front = image.attr("convert")("RGBA");
    progress("创建白色 RGBA 背景...");
    const py::object white =
        pillow_.attr("new")("RGBA", image.attr("size"), py::make_tuple(255, 255, 255, 255));
    progress("执行 alpha_composite...");
    const py::object composite = pillow_.attr("alpha_composite")(white, front);
    progress("alpha_composite 完成, convert->RGB...");
    return composite.attr("convert")("RGB");
  }

  // The smaller of the two ratios makes both sides fit and keeps the proportions. With max_side
  // 1024, a picture of 4096 x 1001 has the ratios 0.25 and about 1.02; 0.25 wins and gives 1024 x
  // 250. A picture whose sides both fit is returned untouched.
  py::object shrunk(const py::object& image) const {
    const double width = to_float(image.attr("width"));
    const double height = to_float(image.attr("height"));
    const auto max_side = static_cast<double>(limits_.max_side);
    if (width <= max_side && height <= max_side) return image;
    const double ratio = std::min(max_side / width, max_side / height);
    // Python's int() cuts the fraction off, so 250.25 becomes 250. The child's program rounds the
    // same way.
    const auto scaled = [&](double side) { return py::int_(py::float_(side * ratio)); };
    const py::tuple size = py::make_tuple(scaled(width), scaled(height));
    progress("resize {} -> {}...", image.attr("size"), size);
    py::object smaller = image.attr("resize")(size, pillow_.attr("Resampling").attr("LANCZOS"));
    progress("resize 完成");
    return smaller;
  }

  py::bytes encode(const py::object& image) const {
    progress("保存为 JPEG (quality={})...", limits_.quality);
    const py::object buffer = import_from("io", "BytesIO")();
    // Pillow would copy the source's comment; nothing of the file but its pixels may go out.
    image.attr("save")(buffer, "format"_a = "JPEG", "quality"_a = limits_.quality,
                       "optimize"_a = true, "exif"_a = py::bytes(), "icc_profile"_a = py::none(),
                       "xmp"_a = py::none(), "comment"_a = py::bytes());
    py::bytes jpeg = buffer.attr("getvalue")();
    progress("JPEG 保存完成, {:.1f}KB", kilobytes(length(jpeg)));
    return jpeg;
  }

  // The share saved is relative to the source file: 2048 KB down to 512 KB gives 1 - 512 / 2048,
  // shown as 75.0%. It is negative when the JPEG is larger than the file was.
  void report_saving(Int jpeg_size) const {
    const double before = kilobytes(path::size(path_));
    const double after = kilobytes(jpeg_size);
    log::info("🗜️ 图片压缩完成: {:.1f}KB -> {:.1f}KB (节省 {:.1%})", before, after,
              1 - after / before);
  }

  py::object pillow_ = globals::kImage.get();
  Text path_;
  Text name_;
  JpegLimits limits_;
};

// The Compression object lives for this call alone, so no state passes from one image to the next.
py::bytes compressed(const Text& image_path, Int max_side, Int quality) {
  return Compression(image_path, {.max_side = max_side, .quality = quality}).run();
}

const apart::Reading kCompressed{"compression", compressed};

}  // namespace

py::bytes compress_image_for_api(const Text& image_path, JpegLimits limits) {
  // Neither this process nor the child may wait for a pipe's writer.
  noting_failure([&] { path::refuse_special_file(image_path); },
                 [](const Error& refusal) { log::error.write(refusal.text()); });
  const Text name = path::base_name(image_path);
  // Both fallbacks end here, with only the last warning differing. The unchanged file need not be
  // a JPEG, nor within `limits`, and reading it may throw.
  const auto by_child_or_unchanged = [&](const Text& last_warning) {
    if (auto jpeg = compress_in_child_process(image_path, limits)) return *jpeg;
    log::warning.write(last_warning);
    return read_whole_image(image_path);
  };
  // check_pil_crash_history sets this flag. Pillow is then not used in this process for the
  // compression, as another crash could not be caught.
  if (globals::kCrashDetected.is_set()) {
    log::info("🗜️ [compress] {}: 使用子进程安全模式 (之前检测到 PIL 崩溃)", name);
    return by_child_or_unchanged(fmt("⚠️ [compress] {}: 子进程也失败，使用原始图片", name));
  }
  return attempt([&] { return kCompressed(image_path, limits.max_side, limits.quality); },
                 [&](const Error& error) {
                   log::warning("⚠️ 图片压缩失败 ({}): {}, 尝试子进程方式...", name, error);
                   return by_child_or_unchanged(fmt("⚠️ 子进程压缩也失败，使用原始图片: {}", name));
                 });
}

}  // namespace ai
