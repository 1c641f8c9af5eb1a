// The header, the palette and the frame records, parsed as their bytes arrive (docs/formats.md).
#include <algorithm>

#include "api/decoder.h"

using namespace zavo;

namespace {

constexpr int kFrameRecordType = 0;
constexpr int kMaxPrefixMode = 5;
// Three single bytes, a two-byte selector and at most eight bytes after it: 3 + 2 + 8 = 13.
constexpr size_t kLongestPrefix = 13;
constexpr uint32_t kMaxPayloadLength = INT32_MAX;
// Leaves room for the tile's own four-byte length field beside its data.
constexpr uint32_t kMaxTileLength = INT32_MAX - sizeof(uint32_t);

int skip_frame_prefix(ByteReader& reader, const ZerfHeader& header) {
  // Asks for the longest form even if the selector turns out to need less, so a type, version or
  // mode is only judged once its bytes are there.
  if (reader.remaining() < kLongestPrefix) return ZAVO_ERR_NEED_MORE_DATA;
  if (reader.read_u8() != kFrameRecordType) return ZAVO_ERR_FRAME_TYPE;
  if (!header.allows_record_version(reader.read_u8())) return ZAVO_ERR_FRAME_VERSION;
  if (reader.read_u8() > kMaxPrefixMode) return ZAVO_ERR_FRAME_PREFIX;
  const int selector = reader.read_u16();
  if (selector == 0) reader.skip(sizeof(uint32_t));
  if (selector == 1) reader.skip(sizeof(uint64_t));
  return ZAVO_OK;
}

// Where a payload lies within its record.
struct Extent {
  size_t start = 0;
  size_t length = 0;
};

// The extent leaves out the length field: with the reader at 3 and a length of 100, it starts at
// 7, and the reader ends at 107.
int skip_payload(ByteReader& reader, uint32_t max_length, Extent& payload) {
  const uint32_t length = reader.read_u32();
  if (length > max_length) return ZAVO_ERR_INVALID_DATA;
  payload = {reader.position(), length};
  reader.skip(length);
  return ZAVO_OK;
}

// The extent spans all tiles with their length fields, which decode_remaining_tiles reads again to
// split them. Tiles of 10 and 20 bytes give a length of 38.
int skip_tiles(ByteReader& reader, int tile_count, Extent& tiles) {
  const size_t start = reader.position();
  for (int i = 0; i < tile_count; ++i) {
    Extent tile;
    if (const int code = skip_payload(reader, kMaxTileLength, tile)) return code;
  }
  tiles = {start, reader.position() - start};
  return ZAVO_OK;
}

int skip_picture(ByteReader& reader, const ZerfHeader& header, Extent& picture) {
  if (header.has_extensions() && header.single_image) reader.skip(1);
  return skip_payload(reader, kMaxPayloadLength, picture);
}

}  // namespace

// Hosts are told of an incomplete header or palette. From there on, waiting for bytes is no failure.
int ZavoDecoder::parse() {
  if (const int code = parse_header()) return code;
  if (const int code = parse_palette()) return code;
  int code = parse_extensions();
  if (code == ZAVO_OK) code = parse_frame_entries();
  return code == ZAVO_ERR_NEED_MORE_DATA ? ZAVO_OK : code;
}

int ZavoDecoder::parse_header() {
  if (header_parsed_) return ZAVO_OK;
  if (const int code = read_zerf_header(input_.bytes(), header_)) return code;
  // Set only on success, so a header that is still incomplete is read again from the start of the
  // input by the next call.
  parse_pos_ = header_.length;
  header_parsed_ = true;
  return ZAVO_OK;
}

int ZavoDecoder::parse_palette() {
  if (header_.has_extensions() || !awaits_palette()) return ZAVO_OK;
  ByteReader reader = unparsed_input();
  const ByteSpan colors = reader.take(header_.palette_bytes());
  // parse_pos_ has not moved yet, so the next call takes the palette from the same place.
  if (reader.starved()) return ZAVO_ERR_NEED_MORE_DATA;
  if (const int code = keep_palette(colors)) return code;
  parse_pos_ += reader.position();
  return ZAVO_OK;
}

// Copied, because hosts hold its address while the input moves.
int ZavoDecoder::keep_palette(ByteSpan colors) {
  // The block is sized by the header but filled by the length of `colors`, so a longer span would
  // be written past its end.
  if (colors.size() != header_.palette_bytes()) return ZAVO_ERR_PALETTE_LENGTH;
  palette_ = mem_alloc_array<uint8_t>(header_.palette_bytes());
  if (!palette_) return record(ZAVO_ERR_NO_MEMORY);
  std::ranges::copy(colors, palette_.get());
  return ZAVO_OK;
}

int ZavoDecoder::parse_frame_entries() {
  // Allocated once for all frames and kept between calls, because records parsed earlier stay in
  // it while later ones are awaited.
  if (!entries_) entries_ = mem_alloc_array<FrameEntry>(header_.frame_count);
  if (!entries_) return record(ZAVO_ERR_NO_MEMORY);
  while (entries_parsed_ < header_.frame_count) {
    if (const int code = parse_frame_entry()) return code;
  }
  return ZAVO_OK;
}

// Takes a whole record or nothing: entries_ and parse_pos_ change only after the last check, so an
// incomplete record is parsed again from its first byte.
int ZavoDecoder::parse_frame_entry() {
  ByteReader reader = unparsed_input();
  if (header_.has_extensions()) {
    if (const int code = skip_frame_prefix(reader, header_)) return code;
  }
  // A fixed delay or disposal takes no bytes in the record, so neither may be read then, or every
  // later field would shift.
  const int delay_ms =
      header_.has_fixed_delay ? header_.fixed_delay_ms : header_.to_milliseconds(reader.read_u16());
  const int disposal = header_.has_fixed_disposal ? header_.fixed_disposal : reader.read_u8();

  Extent alpha;
  if (header_.has_alpha) {
    if (const int code = skip_payload(reader, kMaxPayloadLength, alpha)) return code;
  }
  Extent video;
  const int code =
      tiled_ ? skip_tiles(reader, grid_.tile_count, video) : skip_picture(reader, header_, video);
  if (code != ZAVO_OK) return code;
  // One test covers the reads above. Until it passes, the extents may reach beyond the bytes that
  // have arrived.
  if (reader.starved()) return ZAVO_ERR_NEED_MORE_DATA;

  entries_[entries_parsed_++] = {
      .video_offset = static_cast<int32_t>(parse_pos_ + video.start),
      .video_length = static_cast<int32_t>(video.length),
      .alpha_offset = header_.has_alpha ? static_cast<int32_t>(parse_pos_ + alpha.start) : -1,
      .alpha_length = static_cast<int32_t>(alpha.length),
      .delay_ms = delay_ms,
      .disposal = disposal,
  };
  // Moved only after the entry is stored, since the offsets in it are the old parse_pos_ plus a
  // place within the record: 500 and 7 give 507.
  parse_pos_ += reader.position();
  return ZAVO_OK;
}
