// Merges a frame's alpha payload into the canvas. A planar canvas has no use for it, but it is decoded all
// the same, so that a broken file is broken in every format.
#include "api/decoder.h"
#include "api/jbig_mask.h"
#include "api/pixel.h"

using namespace zavo;

namespace {

// A table, since SSE2 cannot shift each lane by a count of its own.
constexpr uint32_t kMaskBits[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

void apply_mask_byte(uint8_t* pixels, uint32_t bits, int count) {
#pragma GCC unroll 1  // unrolled first, it is not vectorised
  for (int x = 0; x < count; ++x) {
    const Pixel keep = bits & kMaskBits[x] ? ~Pixel{0} : 0;
    store_pixel(pixels, x, (load_pixel(pixels, x) | kAlphaBits) & keep);
  }
}

void merge_alpha(uint8_t* __restrict pixels, const uint8_t* __restrict alpha, int count) {
  for (int x = 0; x < count; ++x) {
    store_pixel(pixels, x, (load_pixel(pixels, x) & ~kAlphaBits) | in_channel(kAlpha, alpha[x]));
  }
}

}  // namespace

int ZavoDecoder::decode_alpha(ByteSpan payload) {
  switch (header_.alpha_kind) {
    case ZAVO_ALPHA_MASK: return decode_mask(payload);
    case ZAVO_ALPHA_STREAM: return decode_alpha_stream(payload);
    default: return ZAVO_OK;
  }
}

int ZavoDecoder::decode_mask(ByteSpan payload) {
  JbigMask mask;
  if (!mask.decode(payload, even_width(), even_height())) return record(ZAVO_ERR_INVALID_DATA);
  if (has_alpha_channel(*canvas_)) expand_mask(mask.rows());
  return ZAVO_OK;
}

void ZavoDecoder::expand_mask(const uint8_t* mask) {
  const int width = canvas_->width;
  uint8_t* pixels = canvas_->plane[0];
  for (int rows = canvas_->height; rows > 0; --rows, pixels += kPixelSize * width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) apply_mask_byte(pixels + kPixelSize * x, *mask++, 8);
    if (x < width) apply_mask_byte(pixels + kPixelSize * x, *mask++, width - x);
  }
}

int ZavoDecoder::decode_alpha_stream(ByteSpan payload) {
  int err = kStreamOk;
  if (!alpha_decoder_) alpha_decoder_ = create_stream_decoder(&err);
  if (!alpha_decoder_) return record(ZAVO_ERR_OTHER);

  const int pixel_count = even_width() * even_height();
  if (!alpha_plane_) alpha_plane_ = mem_alloc_array<uint8_t>(pixel_count);
  if (!alpha_plane_) return record(ZAVO_ERR_NO_MEMORY);

  if (!progress_.alpha_decoded) {
    const int code = decode_stream(*alpha_decoder_, payload, progress_.alpha_consumed, alpha_plane_.get(),
                                   even_width(), even_height(), Conversion::kLuma);
    if (code != ZAVO_OK) return code;
    progress_.alpha_decoded = true;
  }
  if (has_alpha_channel(*canvas_)) merge_alpha(canvas_->plane[0], alpha_plane_.get(), pixel_count);
  return ZAVO_OK;
}
