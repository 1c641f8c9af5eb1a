#include "convert/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE without declaring it
#include <cstring>

#include <jpeglib.h>
#include <libyuv/convert_argb.h>

#include "codec/mem.h"

namespace zavo {
namespace {

constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;
constexpr int kAlphaByte = 3;
constexpr int kOpaque = 255;
constexpr int kWhite = 255;

struct JpegErrorRecord {
  jpeg_error_mgr manager;  // first, so that the compressor's pointer to it also leads to the recovery point
  std::jmp_buf recovery;
};

[[noreturn]] void jpeg_out_error_exit(j_common_ptr compressor) {
  compressor->err->output_message(compressor);
  std::longjmp(reinterpret_cast<JpegErrorRecord*>(compressor->err)->recovery, 1);
}

// libjpeg's own memory destination replaces its block as it grows and names the last one only on success,
// so a failure would leak it. With this one the block has an owner at all times.
class JpegDestination : public jpeg_destination_mgr {
 public:
  explicit JpegDestination(OutputBuffer& out) : jpeg_destination_mgr{}, out_(out) {
    init_destination = rewind;
    empty_output_buffer = [](j_compress_ptr compressor) -> boolean {
      // libjpeg does not keep free_in_buffer up to date for this call.
      drain(compressor, kStagingSize);
      return TRUE;
    };
    term_destination = [](j_compress_ptr compressor) {
      drain(compressor, kStagingSize - compressor->dest->free_in_buffer);
    };
  }

 private:
  static constexpr size_t kStagingSize = 4096;

  static void rewind(j_compress_ptr compressor) {
    auto& self = static_cast<JpegDestination&>(*compressor->dest);
    self.next_output_byte = self.staging_;
    self.free_in_buffer = kStagingSize;
  }

  static void drain(j_compress_ptr compressor, size_t count) {
    auto& self = static_cast<JpegDestination&>(*compressor->dest);
    if (!self.out_.append(self.staging_, count)) {
      jpeg_out_error_exit(reinterpret_cast<j_common_ptr>(compressor));
    }
    rewind(compressor);
  }

  OutputBuffer& out_;
  uint8_t staging_[kStagingSize] = {};
};

// Writes one image. Whatever needs releasing is a member, and so outlives a jump to the recovery point.
class JpegCompressor {
 public:
  JpegCompressor(int width, int height, J_COLOR_SPACE color_space, OutputBuffer& out)
      : width_(width),
        height_(height),
        color_space_(color_space),
        scanline_(mem_alloc_array<uint8_t>(kRgbBytes * width)),
        destination_(out) {
    compressor_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = jpeg_out_error_exit;
    errors_.manager.output_message = [](j_common_ptr) {};
  }
  JpegCompressor(const JpegCompressor&) = delete;
  JpegCompressor& operator=(const JpegCompressor&) = delete;
  ~JpegCompressor() { jpeg_destroy_compress(&compressor_); }

  // Calls fill_scanline(y, rgb) for each row from the top.
  template <class FillScanline>
  [[nodiscard]] bool compress(int quality, const FillScanline& fill_scanline) {
    if (!scanline_) return false;
    if (setjmp(errors_.recovery)) return false;
    start(quality);
    while (compressor_.next_scanline < compressor_.image_height) {
      JSAMPROW row = scanline_.get();
      fill_scanline(static_cast<int>(compressor_.next_scanline), row);
      jpeg_write_scanlines(&compressor_, &row, 1);
    }
    jpeg_finish_compress(&compressor_);
    return true;
  }

 private:
  void start(int quality) {
    jpeg_create_compress(&compressor_);
    compressor_.dest = &destination_;
    compressor_.image_width = width_;
    compressor_.image_height = height_;
    compressor_.input_components = kRgbBytes;
    compressor_.in_color_space = color_space_;
    jpeg_set_defaults(&compressor_);
    jpeg_set_quality(&compressor_, quality, /*force_baseline=*/TRUE);
    jpeg_start_compress(&compressor_, /*write_all_tables=*/TRUE);
  }

  int width_;
  int height_;
  J_COLOR_SPACE color_space_;
  MemArray<uint8_t> scanline_;
  JpegDestination destination_;
  JpegErrorRecord errors_ = {};
  jpeg_compress_struct compressor_ = {};
};

// Weighs by alpha / 256, which is why an opaque sample has to be passed through.
constexpr uint8_t blend_on_white(int sample, int alpha) {
  if (alpha == kOpaque) return static_cast<uint8_t>(sample);
  return static_cast<uint8_t>((alpha * (sample - kWhite) + (kWhite << 8) + (1 << 7)) >> 8);
}

void flatten_row(uint8_t* rgb, const uint8_t* rgba, int width) {
  for (int x = 0; x < width; ++x, rgb += kRgbBytes, rgba += kRgbaBytes) {
    for (int c = 0; c < kRgbBytes; ++c) rgb[c] = blend_on_white(rgba[c], rgba[kAlphaByte]);
  }
}

void drop_alpha(uint8_t* rgb, const uint8_t* rgba, int width) {
  for (int x = 0; x < width; ++x, rgb += kRgbBytes, rgba += kRgbaBytes) std::memcpy(rgb, rgba, kRgbBytes);
}

}  // namespace

bool jpeg_out_encode_rgba_frame(const ZavoFrame& frame, int quality, OutputBuffer& out) {
  return JpegCompressor(frame.width, frame.height, JCS_RGB, out).compress(quality, [&](int y, uint8_t* rgb) {
    flatten_row(rgb, frame.plane[0] + ptrdiff_t{y} * frame.stride[0], frame.width);
  });
}

bool jpeg_out_encode_yuv420(int width, int height, const uint8_t* const planes[3], const int strides[3],
                            int quality, OutputBuffer& out) {
  // Two rows share their chroma, so they are converted together.
  const int rgba_stride = kRgbaBytes * width;
  const MemArray<uint8_t> row_pair = mem_alloc_array<uint8_t>(2 * rgba_stride);
  if (!row_pair) return false;

  return JpegCompressor(width, height, JCS_EXT_RGB, out).compress(quality, [&](int y, uint8_t* rgb) {
    if (y % 2 == 0) {
      const auto row = [&](int plane, ptrdiff_t index) { return planes[plane] + index * strides[plane]; };
      libyuv::I420ToABGR(row(0, y), strides[0], row(1, y / 2), strides[1], row(2, y / 2), strides[2],
                         row_pair.get(), rgba_stride, width, std::min(2, height - y));
    }
    drop_alpha(rgb, &row_pair[y % 2 * rgba_stride], width);
  });
}

}  // namespace zavo
