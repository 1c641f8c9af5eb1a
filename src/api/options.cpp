// The answers of zavo_dec_get_option_4.
#include <algorithm>
#include <cstring>

#include "api/decoder.h"

using namespace zavo;

namespace {

// Reported in place of the header's alpha kind when the image has no alpha, so that the query
// still succeeds.
constexpr int kNoAlphaKind = -1;
// The answer for a mode below ZAVO_QUALITY_LOWEST_CAP that is neither of the two named modes.
constexpr int kFallbackQuality = 80;

// Nothing promises that `out` is aligned.
template <class T>
int write_answer(T answer, void* out, unsigned out_size) {
  // get_option has only checked for four bytes, which is too few for the palette's address on a
  // 64-bit host. A larger buffer is accepted, and its tail stays unwritten.
  if (out_size < sizeof(T)) return ZAVO_ERR_INVALID_DATA;
  std::memcpy(out, &answer, sizeof(T));
  return ZAVO_OK;
}

// A mode that gets past the first three tests is itself a cap, lowered by the hint: a cap of 90
// with a hint of 75 gives 75. A hint of 0 counts as absent, so 90 stays 90 instead of dropping to
// 0.
int choose_quality(int mode, int stream_quality, int hint) {
  if (mode == ZAVO_QUALITY_HIGHER) return std::max(stream_quality, hint);
  if (mode == ZAVO_QUALITY_STREAM) return stream_quality;
  if (mode < ZAVO_QUALITY_LOWEST_CAP) return kFallbackQuality;
  return hint != 0 ? std::min(mode, hint) : mode;
}

}  // namespace

int ZavoDecoder::get_option(int option, void* out, unsigned out_size, const int* in, unsigned in_size) const {
  if (!header_parsed_) return ZAVO_ERR_NEED_MORE_DATA;
  if (!out || out_size < sizeof(int32_t)) return ZAVO_ERR_INVALID_DATA;
  // The answer here is the address of the decoder's own copy, or null while no palette is kept, so
  // it cannot go through the int32_t path below.
  if (option == ZAVO_OPTION_PALETTE) return write_answer(palette_.get(), out, out_size);

  int32_t answer = 0;
  if (const int code = integer_option(option, in, in_size, answer)) return code;
  return write_answer(answer, out, out_size);
}

// A single-image file is shown to hosts as one frame, however many records build it up.
int ZavoDecoder::integer_option(int option, const int* in, unsigned in_size, int32_t& answer) const {
  const bool single = header_.single_image;
  switch (option) {
    case ZAVO_OPTION_LOOP_COUNT: answer = single ? 0 : header_.loop_count; break;
    case ZAVO_OPTION_ALPHA_KIND: answer = header_.has_alpha ? header_.alpha_kind : kNoAlphaKind; break;
    case ZAVO_OPTION_FRAME_COUNT: answer = single ? 1 : header_.frame_count; break;
    case ZAVO_OPTION_WIDTH: answer = header_.width; break;
    case ZAVO_OPTION_HEIGHT: answer = header_.height; break;
    case ZAVO_OPTION_PALETTE_SIZE: answer = header_.palette_colors(); break;
    case ZAVO_OPTION_NEXT_FRAME: answer = single ? 0 : next_frame_; break;
    // Three records parsed of a single image count as 1, and none as 0.
    case ZAVO_OPTION_FRAMES_PARSED: answer = single ? std::min(entries_parsed_, 1) : entries_parsed_; break;
    case ZAVO_OPTION_FRAME_DELAY: return frame_delay(in, in_size, answer);
    case ZAVO_OPTION_JPEG_QUALITY: return jpeg_quality(in, in_size, answer);
    default: return ZAVO_ERR_INVALID_DATA;
  }
  return ZAVO_OK;
}

int ZavoDecoder::frame_delay(const int* in, unsigned in_size, int32_t& answer) const {
  if (!in || in_size < sizeof *in || *in < 0) return ZAVO_ERR_INVALID_DATA;
  if (*in >= entries_parsed_) return ZAVO_ERR_NEED_MORE_DATA;
  answer = entries_[*in].delay_ms;
  return ZAVO_OK;
}

int ZavoDecoder::jpeg_quality(const int* in, unsigned in_size, int32_t& answer) const {
  if (next_frame_ == 0) return ZAVO_ERR_INVALID_DATA;
  int quality = 0;
  if (stream_decoder_get_option(main_decoder_.get(), kStreamOptionQuality, &quality, sizeof quality) != 0) {
    return ZAVO_ERR_INVALID_DATA;
  }
  // Unlike frame_delay, a missing or wrongly sized input is no error here: it selects the stream's
  // own quality.
  answer = choose_quality(in && in_size == sizeof *in ? *in : ZAVO_QUALITY_STREAM, quality, quality_hint_);
  return ZAVO_OK;
}
