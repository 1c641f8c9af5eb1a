// The object behind the handle of the decoder exports.
//
// Its steps return ZAVO_OK or a ZAVO_ERR_ code. A code that is only returned fails the current call; one that
// goes through record() fails every later call as well.
#pragma once

#include <cstdint>

#include "api/byte_reader.h"
#include "api/color_matrix.h"
#include "api/frame_record.h"
#include "api/header.h"
#include "api/input_buffer.h"
#include "codec/int_math.h"
#include "codec/mem.h"
#include "codec/stream_decoder.h"
#include "zavo/zavo.h"

namespace zavo {

// A parsed frame record. Offsets count from the start of the file.
struct FrameEntry {
  int32_t video_offset;  // in a tiled file: all tiles, each behind its length
  int32_t video_length;
  int32_t alpha_offset;  // -1 without alpha
  int32_t alpha_length;
  int32_t delay_ms;
  int32_t disposal;
};

struct ZerfTileGrid {
  int tile_width;
  int tile_height;
  int tile_count;
};

// What the stream decoders have already done with the next frame. A frame is tried again after a refusal
// or a failure, but nothing of a payload may reach the codec twice: decoded again, a picture is a
// duplicate. So a retry goes on where the failed call stopped, and drains if the codec took all.
struct DeliveryProgress {
  int pictures_decoded = 0;   // one, or one for each tile
  size_t video_consumed = 0;  // of the picture or tile being decoded
  bool alpha_decoded = false;
  size_t alpha_consumed = 0;
};

}  // namespace zavo

struct ZavoDecoder {
 public:
  void init(int out_format, ZavoFrameCallback callback, void* user);
  [[nodiscard]] int decode_buffer(zavo::ByteSpan data, int flags, ZavoFrame** out);
  [[nodiscard]] int get_option(int option, void* out, unsigned out_size, const int* in,
                               unsigned in_size) const;
  void rewind();

  int error() const { return error_; }

 private:
  int record(int code) {
    if (error_ == ZAVO_OK) error_ = code;
    return code;
  }

  // 4:2:0 pictures have even sizes, so an odd-sized frame is coded with a spare column or row.
  int even_width() const { return zavo::align_up(header_.width, 2); }
  int even_height() const { return zavo::align_up(header_.height, 2); }

  // parser.cpp and extensions.cpp. Each step moves parse_pos_ past what it has read in full, and returns
  // ZAVO_ERR_NEED_MORE_DATA at what is not complete.
  int parse();
  int parse_header();
  int parse_palette();
  int parse_extensions();
  int apply_extension(int type, zavo::ByteSpan payload);
  int apply_tile_grid(zavo::ByteSpan payload);
  int keep_palette(zavo::ByteSpan colors);
  int parse_frame_entries();
  int parse_frame_entry();
  zavo::ByteReader unparsed_input() const { return zavo::ByteReader(input_.bytes().subspan(parse_pos_)); }
  bool awaits_palette() const { return header_.has_palette && !palette_; }

  // delivery.cpp
  int deliver_frames(bool one_frame, ZavoFrame** out);
  int prepare_frame(const zavo::FrameEntry& entry);
  int decode_video(zavo::ByteSpan payload);
  int decode_picture(zavo::ByteSpan payload, zavo::Conversion conversion);
  int decode_stream(zavo::StreamDecoder& decoder, zavo::ByteSpan payload, size_t& consumed, uint8_t* out,
                    int width, int height, zavo::Conversion conversion);
  int crop_canvas();
  int ensure_frame(zavo::FrameRecordHandle& frame, int width, int height);
  static zavo::StreamDecoderHandle create_stream_decoder(int* err);

  // tiles.cpp
  int decode_tiles(zavo::ByteSpan payload, zavo::Conversion conversion);
  int decode_remaining_tiles(zavo::ByteSpan payload, zavo::Conversion conversion);
  void place_tile(int index, const ZavoFrame& tile);

  // alpha.cpp
  int decode_alpha(zavo::ByteSpan payload);
  int decode_mask(zavo::ByteSpan payload);
  int decode_alpha_stream(zavo::ByteSpan payload);
  void expand_mask(const uint8_t* mask);

  // options.cpp
  int integer_option(int option, const int* in, unsigned in_size, int32_t& answer) const;
  int frame_delay(const int* in, unsigned in_size, int32_t& answer) const;
  int jpeg_quality(const int* in, unsigned in_size, int32_t& answer) const;

  int out_format_ = 0;
  ZavoFrameCallback callback_ = nullptr;
  void* user_ = nullptr;
  int error_ = ZAVO_OK;

  zavo::InputBuffer input_;
  size_t parse_pos_ = 0;
  bool header_parsed_ = false;
  bool extensions_parsed_ = false;
  zavo::ZerfHeader header_;
  zavo::MemArray<uint8_t> palette_;
  bool tiled_ = false;
  zavo::ZerfTileGrid grid_{};
  int color_matrix_kind_ = zavo::kColorMatrixNone;
  int quality_hint_ = 0;
  zavo::MemArray<zavo::FrameEntry> entries_;
  int entries_parsed_ = 0;

  int next_frame_ = 0;
  zavo::DeliveryProgress progress_;
  zavo::StreamDecoderHandle main_decoder_;
  zavo::StreamDecoderHandle alpha_decoder_;
  zavo::MemArray<uint8_t> alpha_plane_;
  zavo::FrameRecordHandle canvas_;
  zavo::FrameRecordHandle cropped_frame_;
  zavo::FrameRecordHandle placed_tiles_;  // the canvas as it was before the callback could write to it
  ZavoFrame handed_out_{};                // a copy of a record above, since the host can write to its fields
};
