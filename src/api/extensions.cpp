// The extension records between the header and the first frame record (docs/formats.md).
#include "api/decoder.h"

using namespace zavo;

namespace {

enum ExtensionType : int {
  kExtensionPalette = 1,
  kExtensionTileGrid = 2,
  kExtensionValue = 3,
  kExtensionColorMatrix = 4,
  kExtensionQualityHint = 6,
};

constexpr int kEndOfExtensions = 0;  // the type byte of the first frame record
constexpr int kTypeFollows = 255;
// This value and the next announce a wider field, so lengths 0 and 1 need the long form
// themselves: the bytes 0, 0, 1 mean 1, while a single 9 means 9.
constexpr int kLength16Follows = 0;
constexpr int kLength32Follows = 1;

// A marker byte, two bytes of type and one of version. The longest length is a marker and four
// bytes. Waiting for the longest form keeps the reads after each check from starving.
constexpr size_t kLongestType = 4;  // with the record version
constexpr size_t kLongestLength = 5;
constexpr size_t kTileGridLength = 9;

uint32_t read_length(ByteReader& reader) {
  const int first = reader.read_u8();
  if (first == kLength16Follows) return reader.read_u16();
  if (first == kLength32Follows) return reader.read_u32();
  return first;
}

}  // namespace

// Each round starts a new reader at parse_pos_, which moves only once a record has been applied. A
// record that is incomplete or refused is therefore read again from its type byte on the next
// call. The zero byte that ends the loop is not consumed, since the first frame record begins with
// it.
int ZavoDecoder::parse_extensions() {
  while (header_.has_extensions() && !extensions_parsed_) {
    ByteReader reader = unparsed_input();
    if (reader.remaining() < kLongestType) return ZAVO_ERR_NEED_MORE_DATA;
    int type = reader.read_u8();
    extensions_parsed_ = type == kEndOfExtensions;
    if (extensions_parsed_) break;
    if (type == kTypeFollows) type = reader.read_u16();
    if (!header_.allows_record_version(reader.read_u8())) return ZAVO_ERR_EXTENSION_VERSION;

    if (reader.remaining() < kLongestLength) return ZAVO_ERR_NEED_MORE_DATA;
    const uint32_t length = read_length(reader);
    // A record counts once the type byte of the next has arrived.
    if (length >= reader.remaining()) return ZAVO_ERR_NEED_MORE_DATA;
    if (const int code = apply_extension(type, reader.take(length))) return code;
    parse_pos_ += reader.position();
  }
  return ZAVO_OK;
}

int ZavoDecoder::apply_extension(int type, ByteSpan payload) {
  switch (type) {
    // Skipped if the header announces no palette or one is already held.
    case kExtensionPalette: return awaits_palette() ? keep_palette(payload) : ZAVO_OK;
    case kExtensionTileGrid: return apply_tile_grid(payload);
    case kExtensionValue: return payload.size() == sizeof(uint16_t) ? ZAVO_OK : ZAVO_ERR_VALUE_LENGTH;
    case kExtensionColorMatrix:
      if (!payload.empty()) color_matrix_kind_ = payload.front();
      return ZAVO_OK;
    case kExtensionQualityHint:
      if (payload.size() != sizeof(uint16_t)) return ZAVO_ERR_QUALITY_HINT_LENGTH;
      quality_hint_ = ByteReader(payload).read_u16();
      return ZAVO_OK;
    // An unknown type is no error: the caller steps over the record by its length.
    default: return ZAVO_OK;
  }
}

int ZavoDecoder::apply_tile_grid(ByteSpan payload) {
  if (payload.size() != kTileGridLength) return ZAVO_ERR_TILE_GRID;
  ByteReader reader(payload);
  // The record has to repeat the header's size. Only then is the grid stored and tiled_ set, which
  // sends decode_video to decode_tiles.
  if (reader.read_u16() != header_.width) return ZAVO_ERR_TILE_GRID;
  if (reader.read_u16() != header_.height) return ZAVO_ERR_TILE_GRID;
  grid_.tile_width = reader.read_u16();
  grid_.tile_height = reader.read_u16();
  grid_.tile_count = reader.read_u8();
  tiled_ = true;
  return ZAVO_OK;
}
