/*
 * Parses a complete file in one pass without asking for pictures, then draws the frames one at a
 * time from the same decoder, so open must succeed before next.
 */
#include "convert/frame_source.h"

#include "codec/error.h"

namespace zavo {

int FrameSource::open(std::span<const uint8_t> file) {
  const int length = static_cast<int>(file.size());
  if (zavo_dec_isZERF_4(file.data(), length) != ZAVO_OK) return ZAVO_ERR_INVALID_DATA;

  int err = ZAVO_OK;
  decoder_.reset(zavo_dec_init_4(ZAVO_FORMAT_RGBA, nullptr, nullptr, &err));
  // A null decoder counts as lack of memory, whatever err says.
  if (!decoder_) return ZAVO_ERR_NO_MEMORY;
  if (err != ZAVO_OK) return err;
  if (zavo_dec_decode_buffer_4(decoder_.get(), file.data(), length, ZAVO_FLAG_PARSE_ONLY, nullptr, &err)) {
    return err;
  }

  int frames_parsed = 0;
  ZAVO_TRY(query(ZAVO_OPTION_FRAME_COUNT, &frame_count_));
  ZAVO_TRY(query(ZAVO_OPTION_FRAMES_PARSED, &frames_parsed));
  // A file cut short can parse without error: with 10 frames announced and 7 parsed, it is refused
  // here, before any frame is decoded.
  return frames_parsed == frame_count_ ? ZAVO_OK : ZAVO_ERR_FRAME_COUNT;
}

int FrameSource::next(const ZavoFrame** frame) {
  int err = ZAVO_OK;
  ZavoFrame* decoded = nullptr;
  // No new data goes in; the decoder continues with what open gave it.
  if (zavo_dec_decode_buffer_4(decoder_.get(), nullptr, 0, ZAVO_FLAG_ONE_FRAME, &decoded, &err)) return err;
  *frame = decoded;
  // Success without a frame becomes an error, so ZAVO_OK guarantees a non-null *frame.
  return decoded ? ZAVO_OK : ZAVO_ERR_INVALID_DATA;
}

}  // namespace zavo
