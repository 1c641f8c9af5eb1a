// Greys land on whole numbers, so the last bit of each product and sum decides what they truncate to. The
// order of the operations below is therefore fixed, and each must round to double: the build rules out fused
// multiply-add and the x87 unit.
#include "api/color_matrix.h"

#include <algorithm>
#include <cfloat>

#include "api/pixel.h"

static_assert(FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1, "doubles must not carry excess precision");

namespace zavo {
namespace {

struct Color {
  double r;
  double g;
  double b;
};

Color correct_mildly(Color c) {
  return {c.r * 1.1206 - c.g * 0.1405 + c.b * 0.0199,  //
          c.g * 1.0325 - c.r * 0.0406 + c.b * 0.0081,  //
          c.b * 1.1003 - (c.g * 0.0817 + c.r * 0.0186)};
}

Color correct_strongly(Color c) {
  return {c.r * 2.0564 - c.g * 0.7932 - c.b * 0.2632,  //
          c.g * 1.249 - c.r * 0.2118 - c.b * 0.0372,   //
          c.b * 1.1556 - (c.r * 0.0152 + c.g * 0.1405)};
}

double sample_of(Pixel pixel, Channel channel) { return channel_of(pixel, channel); }

Pixel truncate_into(Channel channel, double sample) {
  return in_channel(channel, std::min(std::max(static_cast<int>(sample), 0), UINT8_MAX));
}

// Rows are packed, so the frame is one run of pixels.
template <Color (*Correct)(Color)>
void correct_frame(ZavoFrame& frame) {
  uint8_t* pixels = frame.plane[0];
  const int count = frame.width * frame.height;
  for (int x = 0; x < count; ++x) {
    const Pixel pixel = load_pixel(pixels, x);
    const Color c = Correct({sample_of(pixel, kRed), sample_of(pixel, kGreen), sample_of(pixel, kBlue)});
    const Pixel color = truncate_into(kRed, c.r) | truncate_into(kGreen, c.g) | truncate_into(kBlue, c.b);
    store_pixel(pixels, x, color | (pixel & kAlphaBits));
  }
}

}  // namespace

void zavo_apply_color_matrix(ZavoFrame& frame, int kind) {
  if (frame.format != ZAVO_FORMAT_RGBA) return;
  if (kind == kColorMatrixMild) correct_frame<correct_mildly>(frame);
  if (kind == kColorMatrixStrong) correct_frame<correct_strongly>(frame);
}

}  // namespace zavo
