// From parsed frame records to frames in the host's hands.
#include <optional>

#include "api/decoder.h"

using namespace zavo;

namespace {

constexpr int kThreadCount = 1;
constexpr int kThreadType = 1;

std::optional<Conversion> conversion_for(int out_format) {
  switch (out_format) {
    case ZAVO_FORMAT_YUV420: return Conversion::kPlanar;
    case ZAVO_FORMAT_RGBA: return Conversion::kRgba;
    case ZAVO_FORMAT_BGRA: return Conversion::kBgra;
    default: return std::nullopt;
  }
}

}  // namespace

StreamDecoderHandle ZavoDecoder::create_stream_decoder(int* err) {
  return StreamDecoderHandle(stream_decoder_create_default(kThreadCount, kThreadType, err));
}

void ZavoDecoder::init(int out_format, ZavoFrameCallback callback, void* user) {
  out_format_ = out_format;
  callback_ = callback;
  user_ = user;
  int err = kStreamOk;
  main_decoder_ = create_stream_decoder(&err);
  if (!main_decoder_) record(err == kStreamNoMemory ? ZAVO_ERR_NO_MEMORY : ZAVO_ERR_OTHER);
}

// The frames before a damaged record are delivered as if the file ended there, so that what a host is given
// does not depend on where it cut the file. The call fails all the same.
int ZavoDecoder::decode_buffer(ByteSpan data, int flags, ZavoFrame** out) {
  // A piece that cannot be kept fails its call for good. No later piece is taken either, the lost one given
  // again included, so that the bytes held stay the start of the file and no record is spliced from the two
  // sides of the gap. The records before it still decode.
  if (!input_.lost_a_piece() && !input_.append(data)) return record(ZAVO_ERR_NO_MEMORY);
  const int parsed = parse();
  const bool frames_wait = next_frame_ < entries_parsed_;  // never before the header, which sizes the canvas
  if (parsed != ZAVO_OK && !frames_wait) return parsed;
  if (flags & ZAVO_FLAG_PARSE_ONLY) return parsed;
  if (!main_decoder_) return error_;
  if (const int code = ensure_frame(canvas_, even_width(), even_height())) return code;
  const int delivered = deliver_frames((flags & ZAVO_FLAG_ONE_FRAME) && !header_.single_image, out);
  return delivered != ZAVO_OK ? delivered : parsed;
}

void ZavoDecoder::rewind() {
  next_frame_ = 0;
  progress_ = {};
  // A stream that starts with a CRA picture would otherwise be taken to continue the earlier pass.
  if (main_decoder_) stream_decoder_flush(main_decoder_.get());
  if (alpha_decoder_) stream_decoder_flush(alpha_decoder_.get());
}

int ZavoDecoder::deliver_frames(bool one_frame, ZavoFrame** out) {
  while (next_frame_ < entries_parsed_) {
    if (const int code = prepare_frame(entries_[next_frame_])) return code;
    if (callback_) {
      if (callback_(user_, &handed_out_) != 0) return ZAVO_ERR_OTHER;
      // The callback has rewound. Going on could loop for ever, so the first frame waits for the next call.
      if (progress_.pictures_decoded == 0) break;
    } else if (out) {
      *out = &handed_out_;
    }
    ++next_frame_;
    progress_ = {};
    if (one_frame) break;
  }
  return ZAVO_OK;
}

int ZavoDecoder::prepare_frame(const FrameEntry& entry) {
  const ByteSpan file = input_.bytes();
  if (const int code = decode_video(file.subspan(entry.video_offset, entry.video_length))) return code;
  if (header_.has_alpha) {
    if (const int code = decode_alpha(file.subspan(entry.alpha_offset, entry.alpha_length))) return code;
  }

  const bool odd_size = header_.width != even_width() || header_.height != even_height();
  if (odd_size) {
    if (const int code = crop_canvas()) return code;
  }
  handed_out_ = odd_size ? *cropped_frame_ : *canvas_;
  zavo_apply_color_matrix(handed_out_, color_matrix_kind_);
  handed_out_.delay = entry.delay_ms;
  handed_out_.disposal = entry.disposal;
  return ZAVO_OK;
}

int ZavoDecoder::decode_video(ByteSpan payload) {
  const std::optional<Conversion> conversion = conversion_for(out_format_);
  if (!conversion) return ZAVO_ERR_OTHER;
  if (header_.width == 0 || header_.height == 0) return record(ZAVO_ERR_INVALID_DATA);
  return tiled_ ? decode_tiles(payload, *conversion) : decode_picture(payload, *conversion);
}

int ZavoDecoder::decode_picture(ByteSpan payload, Conversion conversion) {
  uint8_t* pixels = canvas_->plane[0];
  if (progress_.pictures_decoded > 0) {
    stream_decoder_convert(main_decoder_.get(), pixels, conversion);
    return ZAVO_OK;
  }
  const int code = decode_stream(*main_decoder_, payload, progress_.video_consumed, pixels, even_width(),
                                 even_height(), conversion);
  if (code == ZAVO_OK) progress_.pictures_decoded = 1;
  return code;
}

int ZavoDecoder::decode_stream(StreamDecoder& decoder, ByteSpan payload, size_t& consumed, uint8_t* out,
                               int width, int height, Conversion conversion) {
  int err = kStreamOk;
  const auto decodes = [&](ByteSpan data) {
    const int result = stream_decoder_decode_to_buffer(&decoder, data, out, width, height, conversion, &err);
    consumed += decoder.consumed;
    return result == 0;
  };
  const ByteSpan rest = payload.subspan(consumed);  // empty data drains
  if (decodes(rest)) return ZAVO_OK;
  // A stream that allows reordering holds its picture back until it is drained.
  if (err == kStreamNoPicture && !rest.empty() && decodes({})) return ZAVO_OK;
  return record(ZAVO_ERR_INVALID_DATA);
}

// Hosts tell the two formats without odd sizes apart by code: a planar frame of that size cannot be made.
int ZavoDecoder::crop_canvas() {
  if (const int code = ensure_frame(cropped_frame_, header_.width, header_.height)) return code;
  if (out_format_ != ZAVO_FORMAT_RGBA) return record(ZAVO_ERR_INVALID_DATA);
  copy_into_frame(*canvas_, *cropped_frame_);
  return ZAVO_OK;
}

int ZavoDecoder::ensure_frame(FrameRecordHandle& frame, int width, int height) {
  if (!frame) frame.reset(ZavoFrame_new(width, height, out_format_));
  return frame ? ZAVO_OK : record(ZAVO_ERR_NO_MEMORY);
}
