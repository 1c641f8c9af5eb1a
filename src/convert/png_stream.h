// A libpng write structure that writes into memory, and whose errors come back as results.
#pragma once

#include <png.h>

#include <csetjmp>

#include "convert/output_buffer.h"

namespace zavo {

// libpng's default handlers stay in force, so its errors and warnings reach standard error.
class PngStream {
 public:
  explicit PngStream(OutputBuffer& out);
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;
  ~PngStream() { png_destroy_write_struct(&png_, &info_); }

  // Writes the signature and the IHDR of an 8-bit R, G, B, A image.
  [[nodiscard]] bool write_header(int width, int height);

  // Calls steps(png). An error jumps out of them, so they must hold nothing that has a destructor.
  template <class Steps>
  [[nodiscard]] bool run(const Steps& steps) {
    if (!info_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    steps(png_);
    return true;
  }

 private:
  png_structp png_;
  png_infop info_;  // null if either structure could not be made
};

}  // namespace zavo
