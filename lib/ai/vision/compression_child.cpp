#include "vision/compression_child.h"

#include "apart/reading.h"
#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr int kChildSeconds = 30;
constexpr Int kLoggedErrorLength = 200;

// The same conversion as in compression.cpp: change the two together.
constexpr const char* kProgram = R"(
import sys

# The empty entry is the working folder, where anybody's PIL.py may lie.
sys.path[:] = filter(None, sys.path)

try:
    import io
    from PIL import Image

    max_side, quality, cap = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    if cap:  # The reading processes' cap on memory, where the system has one.
        try:
            import resource
        except ImportError:
            pass
        else:
            resource.setrlimit(resource.RLIMIT_DATA, (cap, cap))
    # The picture is the standard input, which the caller opened.
    with Image.open(sys.stdin.buffer) as image:
        if image.mode in ("RGBA", "LA", "P"):
            white = Image.new("RGBA", image.size, (255, 255, 255, 255))
            image = Image.alpha_composite(white, image.convert("RGBA"))
        if image.mode != "RGB":
            image = image.convert("RGB")
        width, height = image.size
        if width > max_side or height > max_side:
            ratio = min(max_side / width, max_side / height)
            size = int(width * ratio), int(height * ratio)
            image = image.resize(size, Image.Resampling.LANCZOS)
        jpeg = io.BytesIO()
        image.save(jpeg, format="JPEG", quality=quality, optimize=True,
                   exif=b"", icc_profile=None, xmp=None, comment=b"")
    sys.stdout.buffer.write(jpeg.getvalue())
except Exception:
    sys.exit(1)
)";

// In a frozen application the executable is the application itself, which would start anew.
py::object interpreter() {
  const py::object sys = import_module("sys");
  const auto frozen = find_attribute(sys, "frozen");
  if (frozen && truthy(*frozen)) {
    raise(PyExc_RuntimeError, "打包的程序中没有可启动的 Python 解释器");
  }
  return sys.attr("executable");
}

py::dict child_options() {
  py::dict options("capture_output"_a = true, "timeout"_a = kChildSeconds);
  // Only Windows has the flag; there a console window would flash up for every image.
  if (auto no_window = find_attribute(import_module("subprocess"), "CREATE_NO_WINDOW")) {
    options["creationflags"] = *no_window;
  }
  return options;
}

// The child is given the open file, not the path, so that it opens nothing: what it would open
// could be a pipe put in the file's place, whose writer it would wait for until it is killed.
py::object run_on(const py::object& image_file, JpegLimits limits) {
  const py::list command = py::make_tuple(
      interpreter(), "-c", kProgram, std::to_string(limits.max_side),
      std::to_string(limits.quality), std::to_string(apart::memory_cap().value_or(0)));
  return import_from("subprocess", "run")(command, "stdin"_a = image_file, **child_options());
}

std::optional<py::bytes> run_child(const Text& image_path, JpegLimits limits) {
  // A file that cannot be opened leaves the child nothing to read, and it fails as for a file that
  // is no picture. A pipe, a socket or a device is refused here.
  const auto file = catching(
      PyExc_OSError, [&] { return path::open_binary(image_path); },
      [](const Error& error) {
        if (error.is(path::special_file_error())) error.raise();
      });
  const py::object child =
      file ? with(*file, [&](const py::object& opened) { return run_on(opened, limits); })
           : run_on(import_from("subprocess", "DEVNULL"), limits);
  const Int exit_code = to_int(child.attr("returncode"));
  py::bytes jpeg = child.attr("stdout");
  if (exit_code == 0 && truthy(jpeg)) {
    log::info("🗜️ [子进程] 图片压缩成功: {:.1f}KB", kilobytes(length(jpeg)));
    return jpeg;
  }
  const Text complaint = child.attr("stderr").attr("decode")("utf-8", "replace");
  log::warning("⚠️ [子进程] 图片压缩失败 (exit={}): {}", exit_code,
               complaint.first(kLoggedErrorLength));
  return std::nullopt;
}

void report_failure(const Error& error) {
  if (error.is(import_from("subprocess", "TimeoutExpired"))) {
    log::warning("⚠️ [子进程] 图片压缩超时({}s)", kChildSeconds);
  } else {
    log::warning("⚠️ [子进程] 图片压缩异常: {}", error);
  }
}

}  // namespace

std::optional<py::bytes> compress_in_child_process(const Text& image_path, JpegLimits limits) {
  return attempt([&] { return run_child(image_path, limits); }, report_failure);
}

}  // namespace ai
