/*
 * Connects libpng's output to an OutputBuffer, which travels as the I/O pointer and receives each
 * piece that libpng writes.
 */
#include "convert/png_stream.h"

namespace zavo {
namespace {

constexpr int kBitDepth = 8;

void apng_write_callback(png_structp png, png_bytep bytes, size_t length) {
  auto* out = static_cast<OutputBuffer*>(png_get_io_ptr(png));
  if (!out) png_error(png, "NULL png_ptr in apng_write_callback");
  // png_error does not return: it jumps back to the setjmp in run(), which then gives false.
  if (!out->append(bytes, length)) png_error(png, "Error when allocate memory for apng buffer");
}

}  // namespace

// libpng passes over a null structure in each of these calls.
PngStream::PngStream(OutputBuffer& out)
    : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
      info_(png_create_info_struct(png_)) {
  // libpng keeps only the address of `out`, so the buffer must outlive this stream.
  png_set_write_fn(png_, &out, apng_write_callback, nullptr);
}

bool PngStream::write_header(int width, int height) {
  return run([&](png_structp png) {
    png_set_IHDR(png, info_, width, height, kBitDepth, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info_);
  });
}

}  // namespace zavo
