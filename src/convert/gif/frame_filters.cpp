#include "convert/gif/frame_filters.h"

#include "convert/gif/pixels.h"

namespace zavo {
namespace {

// One row for each number of frames kept, from 1 on; 1 drops the frame.
constexpr uint8_t kDropTable[kDropPeriod - 1][kDropPeriod] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 0},  //
    {1, 1, 1, 1, 0, 1, 1, 1, 1, 0},  //
    {1, 1, 0, 1, 1, 0, 1, 1, 1, 0},  //
    {1, 1, 0, 1, 0, 1, 1, 0, 1, 0},  //
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0},  //
    {1, 0, 0, 1, 0, 0, 1, 0, 0, 1},  //
    {1, 0, 0, 0, 1, 0, 0, 1, 0, 0},  //
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0},  //
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr int kFractionBits = 15;
constexpr uint32_t kOne = 1 << kFractionBits;

// Walks along one axis of the source in fixed point, from half a pixel in.
class SourcePosition {
 public:
  SourcePosition(int source_size, int destination_size) {
    // The store rounds the ratio to single precision, which x87 registers would exceed.
    const volatile float ratio = static_cast<float>(source_size) / static_cast<float>(destination_size);
    step_ = static_cast<uint32_t>(ratio * kOne);
  }

  int pixel() const { return static_cast<int>(position_ >> kFractionBits); }
  void advance() { position_ += step_; }

  // Between the value at pixel() and the next one, scaled by kOne - 1.
  uint64_t interpolate(uint64_t here, uint64_t next) const {
    const uint32_t fraction = position_ % kOne;
    return (kOne - 1 - fraction) * here + fraction * next;
  }

 private:
  uint32_t position_ = kOne / 2;
  uint32_t step_;
};

Rgba interpolate_pixel(const ZavoFrame& source, SourcePosition x, SourcePosition y) {
  const Rgba* above = &pixel_row(source, y.pixel())[x.pixel()];
  const Rgba* below = &pixel_row(source, y.pixel() + 1)[x.pixel()];

  // The weights sum to less than kOne squared, so the result needs no clamping.
  const auto channel = [&](uint8_t Rgba::*c) {
    const uint64_t sum =
        y.interpolate(x.interpolate(above[0].*c, above[1].*c), x.interpolate(below[0].*c, below[1].*c));
    return static_cast<uint8_t>((sum + kOne * kOne / 2) >> 2 * kFractionBits);
  };
  return {channel(&Rgba::r), channel(&Rgba::g), channel(&Rgba::b), channel(&Rgba::a)};
}

uint8_t over_white(int value, int alpha) {
  return static_cast<uint8_t>(value * alpha / kChannelMax + kChannelMax - alpha);
}

}  // namespace

bool gif_enc_drops_frame(int frames_per_ten, int frame_counter) {
  return kDropTable[frames_per_ten - 1][frame_counter % kDropPeriod] != 0;
}

void gif_enc_resize_bilinear(const ZavoFrame& source, ZavoFrame& destination) {
  const SourcePosition first_column(source.width, destination.width);
  SourcePosition y(source.height, destination.height);
  for (int row = 0; row < destination.height; ++row, y.advance()) {
    SourcePosition x = first_column;
    for (int column = 0; column < destination.width; ++column, x.advance()) {
      // The last row and column may have no neighbour in the source.
      const bool on_edge = row == destination.height - 1 || column == destination.width - 1;
      pixel_row(destination, row)[column] =
          on_edge ? pixel_row(source, y.pixel())[x.pixel()] : interpolate_pixel(source, x, y);
    }
  }
  destination.delay = source.delay;
  destination.disposal = source.disposal;
}

void gif_enc_flatten_on_white(ZavoFrame& frame) {
  for (int y = 0; y < frame.height; ++y) {
    for (Rgba& pixel : pixel_row(frame, y)) {
      const auto [r, g, b, a] = pixel;
      pixel = {over_white(r, a), over_white(g, a), over_white(b, a), kChannelMax};
    }
  }
}

}  // namespace zavo
