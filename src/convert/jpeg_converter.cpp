/*
 * Decodes one picture and hands it to the JPEG writer, along two routes. A file opened through
 * FrameSource yields its first frame as RGBA, with the quality looked up by mode. A bare stream
 * goes through a decoder made for this one call, and its YUV planes are encoded at the size that
 * the tag header gives.
 */
#include "convert/jpeg_converter.h"

#include "codec/error.h"
#include "codec/int_math.h"
#include "codec/stream_decoder.h"
#include "convert/frame_source.h"
#include "convert/jpeg_writer.h"

namespace zavo {
namespace {

constexpr int kMaxQuality = 100;
constexpr int kFallbackQuality = 85;

int quality_of_stream(const StreamDecoder* decoder) {
  int quality = 0;
  // A stream that reports no quality gets 85.
  const int result = stream_decoder_get_option(decoder, kStreamOptionQuality, &quality, sizeof(quality));
  return result == 0 ? quality : kFallbackQuality;
}

}  // namespace

int convert_to_jpeg(std::span<const uint8_t> file, OutputBuffer& out, int quality_mode) {
  FrameSource source;
  const ZavoFrame* frame = nullptr;
  int quality = 0;
  ZAVO_TRY(source.open(file));
  ZAVO_TRY(source.next(&frame));
  ZAVO_TRY(source.query(ZAVO_OPTION_JPEG_QUALITY, &quality, &quality_mode));
  return jpeg_out_encode_rgba_frame(*frame, quality, out) ? ZAVO_OK : ZAVO_ERR_FAILED;
}

int convert_zolk_to_jpeg(std::span<const uint8_t> file, uint8_t** out_jpeg, int* out_size, int quality) {
  int width = 0;
  int height = 0;
  // The header is parsed first, so input without a valid one costs no decoder.
  if (!stream_decoder_parse_tag_header(file, &width, &height)) return ZAVO_ERR_FAILED;

  int err = kStreamOk;
  const StreamDecoderHandle decoder(
      stream_decoder_create_default(/*thread_count=*/1, /*thread_type=*/1, &err));
  if (!decoder) return ZAVO_ERR_FAILED;

  const uint8_t* planes[3] = {};
  int strides[3] = {};
  if (stream_decoder_decode_single(decoder.get(), file, planes, strides, &err) != 0) return ZAVO_ERR_FAILED;
  // The header may crop the picture, but not reach beyond its planes.
  if (width > decoder->picture->width || height > decoder->picture->height) return ZAVO_ERR_FAILED;
  // A quality out of range, such as -1, means the stream's own, read once the picture is decoded.
  if (!in_range(quality, 0, kMaxQuality)) quality = quality_of_stream(decoder.get());

  *out_jpeg = nullptr;
  *out_size = 0;
  OutputBuffer jpeg;
  if (!jpeg_out_encode_yuv420(width, height, planes, strides, quality, jpeg)) return ZAVO_ERR_FAILED;
  *out_size = static_cast<int>(jpeg.size());
  *out_jpeg = jpeg.release();
  return ZAVO_OK;
}

}  // namespace zavo
