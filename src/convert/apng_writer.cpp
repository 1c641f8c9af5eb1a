#include "convert/apng_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace zavo {
namespace {

constexpr int kCompressionLevel = 3;

// A chunk is its data's length, its type, its data and a CRC.
constexpr size_t kSignatureSize = 8;
constexpr size_t kLengthSize = 4;
constexpr size_t kTypeSize = 4;
constexpr size_t kCrcSize = 4;

constexpr uint8_t kDisposeNone = 0;
constexpr uint8_t kBlendSource = 0;

template <size_t N>
using Field = std::array<uint8_t, N>;

template <size_t N>
constexpr Field<N> big_endian(uint32_t value) {
  Field<N> field = {};
  for (size_t i = 0; i < N; ++i) field[i] = static_cast<uint8_t>(value >> 8 * (N - 1 - i));
  return field;
}

template <size_t... N>
constexpr Field<(N + ...)> join(const Field<N>&... fields) {
  Field<(N + ...)> joined = {};
  auto end = joined.begin();
  ((end = std::copy(fields.begin(), fields.end(), end)), ...);
  return joined;
}

// Seconds, as a 16-bit numerator and denominator. A delay too long for thousandths was stored in the file as
// 16 bits of hundredths, so those are exact.
constexpr Field<4> delay_fraction(int delay_ms) {
  constexpr int kMsPerSecond = 1000;
  constexpr int kMsPerHundredth = 10;
  const int unit_ms = delay_ms <= UINT16_MAX ? 1 : kMsPerHundredth;
  return join(big_endian<2>(delay_ms / unit_ms), big_endian<2>(kMsPerSecond / unit_ms));
}

// Writes a PNG up to its last IDAT, which libpng completes with the last row.
bool compress_frame(const ZavoFrame& frame, OutputBuffer& image) {
  PngStream stream(image);
  return stream.write_header(frame.width, frame.height) && stream.run([&](png_structp png) {
    png_set_compression_level(png, kCompressionLevel);
    for (ptrdiff_t y = 0; y < frame.height; ++y) png_write_row(png, frame.plane[0] + y * frame.stride[0]);
  });
}

}  // namespace

bool ApngWriter::begin(int width, int height, int frame_count, int plays) {
  return stream_.write_header(width, height) &&
         write_chunk("acTL", join(big_endian<4>(frame_count), big_endian<4>(plays)));
}

bool ApngWriter::add_frame(const ZavoFrame& frame) {
  OutputBuffer image;
  const bool written = compress_frame(frame, image) && write_frame_control(frame) &&
                       write_frame_data({image.data(), image.size()});
  first_frame_ = false;
  return written;
}

bool ApngWriter::finish() { return write_chunk("IEND", {}); }

bool ApngWriter::write_frame_control(const ZavoFrame& frame) {
  constexpr Field<8> kTopLeftCorner = {};
  return write_numbered_chunk("fcTL",
                              join(big_endian<4>(frame.width), big_endian<4>(frame.height), kTopLeftCorner,
                                   delay_fraction(frame.delay), Field<2>{kDisposeNone, kBlendSource}));
}

// The first frame stays in IDAT chunks, where a reader without animation finds it.
bool ApngWriter::write_frame_data(std::span<const uint8_t> image) {
  for (auto rest = image.subspan(kSignatureSize); !rest.empty();) {
    const auto data = rest.subspan(kLengthSize + kTypeSize, png_get_uint_32(rest.data()));
    if (std::memcmp(&rest[kLengthSize], "IDAT", kTypeSize) == 0) {
      if (!(first_frame_ ? write_chunk("IDAT", data) : write_numbered_chunk("fdAT", data))) return false;
    }
    rest = rest.subspan(kLengthSize + kTypeSize + data.size() + kCrcSize);
  }
  return true;
}

bool ApngWriter::write_chunk(const char* type, std::span<const uint8_t> data) {
  return stream_.run([&](png_structp png) {
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(type), data.data(), data.size());
  });
}

bool ApngWriter::write_numbered_chunk(const char* type, std::span<const uint8_t> data) {
  const auto number = big_endian<4>(sequence_number_++);
  return stream_.run([&](png_structp png) {
    png_write_chunk_start(png, reinterpret_cast<png_const_bytep>(type), number.size() + data.size());
    png_write_chunk_data(png, number.data(), number.size());
    png_write_chunk_data(png, data.data(), data.size());
    png_write_chunk_end(png);
  });
}

}  // namespace zavo
