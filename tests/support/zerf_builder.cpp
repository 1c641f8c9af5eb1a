/*
 * Converts between ZerfFile values and the bytes of a ZERF file. ZerfFile::build writes the
 * header, palette, extensions and records in that order, and load_zerf reads them back in the same
 * order. The writing and reading helpers mirror each other field by field, so a change to the
 * layout has to be made on both sides. build does not check the fields against each other, which
 * lets a test write a file that contradicts itself.
 */
#include "support/zerf_builder.h"

#include <algorithm>

#include "support/corpus.h"

namespace zavo::test {
namespace {

constexpr uint32_t kMagic = 0x7A657266;
constexpr int kExtendedType = 255;

// Packs values with the highest bit first and starts a new zero byte after every eight bits.
// Writing 1 in one bit and then 5 in seven gives 0x85.
class Writer {
 public:
  void bits(uint32_t value, int count) {
    for (; count > 0; --count, ++bit_) {
      if (bit_ % 8 == 0) out_.push_back(0);
      out_.back() |= (value >> (count - 1) & 1) << (7 - bit_ % 8);
    }
  }

  // A flag bit comes first, so an absent value takes one bit and the fields after it move up.
  void optional_bits(std::optional<int> value, int count) {
    bits(value.has_value(), 1);
    if (value) bits(*value, count);
  }

  const Bytes& bytes() const { return out_; }

 private:
  Bytes out_;
  size_t bit_ = 0;
};

// Reads in the bit order that Writer uses. Reading past the end throws, through at().
class Reader {
 public:
  explicit Reader(Bytes data) : data_(std::move(data)) {}

  int bits(int count) {
    uint32_t value = 0;
    for (; count > 0; --count, ++bit_) value = value << 1 | (data_.at(bit_ / 8) >> (7 - bit_ % 8) & 1);
    return static_cast<int>(value);
  }

  std::optional<int> optional_bits(int count) { return bits(1) ? std::optional(bits(count)) : std::nullopt; }

  Bytes bytes(int count) {
    Bytes taken(count);
    for (uint8_t& byte : taken) byte = static_cast<uint8_t>(bits(8));
    return taken;
  }

  Bytes payload() { return bytes(bits(32)); }
  int next_byte() const { return data_.at(bit_ / 8); }
  void seek(size_t byte) { bit_ = 8 * byte; }

 private:
  Bytes data_;
  size_t bit_ = 0;
};

Bytes build_header(const ZerfFile& file) {
  Writer header;
  header.bits(kMagic, 32);
  header.bits(file.header_length, 8);
  header.bits(file.version, 16);
  header.bits(file.width, 16);
  header.bits(file.height, 16);
  // Stored as one less than the count, so a single frame is written as 0; read_header adds the one
  // back.
  header.bits(file.frame_count.value_or(file.records.size()) - 1, 16);
  if (file.version >= 2) header.bits(file.single_image, 8);
  header.bits(file.loop_count, 16);
  header.optional_bits(file.alpha_kind, 7);
  header.optional_bits(file.fixed_delay, 16);
  header.optional_bits(file.fixed_disposal, 2);
  header.optional_bits(file.palette_bits, 4);
  Bytes bytes = header.bytes();
  // In version 2 with no optional values the fields take 132 bits, or 17 bytes, and zeros fill the
  // rest up to 40.
  bytes.resize(file.header_length);
  return bytes;
}

void append_payload(Bytes& out, const Bytes& payload) {
  append_big_endian(out, payload.size(), 4);
  append(out, payload);
}

void append_extension(Bytes& out, const ZerfExtension& extension) {
  // Types from 255 up are written as 255 and then two bytes: type 300 becomes FF 01 2C.
  append_big_endian(out, std::min(extension.type, kExtendedType), 1);
  if (extension.type >= kExtendedType) append_big_endian(out, extension.type, 2);
  append_big_endian(out, extension.version, 1);
  const size_t length = extension.payload.size();
  // A first byte of 0 or 1 announces a 2-byte or 4-byte length, so payloads of 0 or 1 bytes need
  // the long form too. A length of 1 is 00 00 01, 300 is 00 01 2C, and 70000 is 01 00 01 11 70.
  if (length >= 2 && length <= UINT8_MAX) {
    append_big_endian(out, length, 1);
  } else {
    const bool wide = length > UINT16_MAX;
    append_big_endian(out, wide, 1);
    append_big_endian(out, length, wide ? 4 : 2);
  }
  append(out, extension.payload);
}

void append_record(Bytes& out, const ZerfFile& file, const ZerfRecord& record) {
  if (file.version >= 2) append(out, record.prefix);
  if (!file.fixed_delay) append_big_endian(out, record.delay, 2);
  if (!file.fixed_disposal) append_big_endian(out, record.disposal, 1);
  if (file.alpha_kind) append_payload(out, record.alpha);
  for (const Bytes& tile : record.tiles) append_payload(out, tile);
  // Tiles take the place of the video payload, and of the extra byte before it.
  if (!record.tiles.empty()) return;
  if (file.version >= 2 && file.single_image) out.push_back(0);
  append_payload(out, record.video);
}

ZerfFile read_header(Reader& in) {
  ZerfFile file;
  in.seek(sizeof kMagic);
  file.header_length = in.bits(8);
  file.version = in.bits(16);
  file.width = in.bits(16);
  file.height = in.bits(16);
  // frame_count stays unset, so a rebuilt file follows the number of records even after a test
  // adds or removes some.
  file.records.resize(in.bits(16) + 1);
  // Before version 2 the flag is not stored: version 1 implies it and version 0 excludes it.
  file.single_image = file.version >= 2 ? in.bits(8) != 0 : file.version == 1;
  file.loop_count = in.bits(16);
  file.alpha_kind = in.optional_bits(7);
  file.fixed_delay = in.optional_bits(16);
  file.fixed_disposal = in.optional_bits(2);
  file.palette_bits = in.optional_bits(4);
  // The fields may end in the middle of a byte, so this skips the padding and realigns the reader.
  in.seek(file.header_length);
  return file;
}

ZerfExtension read_extension(Reader& in) {
  ZerfExtension extension;
  extension.type = in.bits(8);
  if (extension.type == kExtendedType) extension.type = in.bits(16);
  extension.version = in.bits(8);
  const int length = in.bits(8);
  // A length byte of 0 gives 16 << 0 = 16 bits of length, and 1 gives 32.
  extension.payload = in.bytes(length >= 2 ? length : in.bits(16 << length));
  return extension;
}

ZerfRecord read_record(Reader& in, const ZerfFile& file, int tile_count) {
  ZerfRecord record;
  if (file.version >= 2) {
    // The prefix is three bytes and a 16-bit selector, followed by 4 bytes for selector 0, 8 for
    // selector 1 and none otherwise. It is kept raw so that build can write it back unchanged.
    record.prefix = in.bytes(3);
    const int selector = in.bits(16);
    append_big_endian(record.prefix, selector, 2);
    if (selector < 2) append(record.prefix, in.bytes(4 << selector));
  }
  if (!file.fixed_delay) record.delay = in.bits(16);
  if (!file.fixed_disposal) record.disposal = in.bits(8);
  if (file.alpha_kind) record.alpha = in.payload();
  for (int i = 0; i < tile_count; ++i) record.tiles.push_back(in.payload());
  if (tile_count > 0) return record;
  if (file.version >= 2 && file.single_image) in.bits(8);
  record.video = in.payload();
  return record;
}

}  // namespace

Bytes ZerfFile::build() const {
  Bytes out = build_header(*this);
  append(out, palette);
  for (const ZerfExtension& extension : extensions) append_extension(out, extension);
  for (const ZerfRecord& record : records) append_record(out, *this, record);
  return out;
}

// Uses the current width and height, so set those first. The count goes last because load_zerf
// takes it from the payload's final byte.
void ZerfFile::add_tile_grid(int tile_width, int tile_height, int tile_count) {
  Bytes payload;
  for (const int size : {width, height, tile_width, tile_height}) append_big_endian(payload, size, 2);
  append_big_endian(payload, tile_count, 1);
  extensions.push_back({ZerfExtension::kTileGrid, payload});
}

ZerfFile load_zerf(std::string_view name) {
  Reader in(read_data_file(name));
  ZerfFile file = read_header(in);
  // With palette_bits at 8 this is 3 << 8 = 768 bytes.
  if (file.version < 2 && file.palette_bits) file.palette = in.bytes(3 << *file.palette_bits);
  int tile_count = 0;
  // Nothing counts the extensions. A zero byte where a type would stand is the start of the first
  // record's prefix and ends the list.
  while (file.version >= 2 && in.next_byte() != 0) {
    const ZerfExtension& extension = file.extensions.emplace_back(read_extension(in));
    if (extension.type == ZerfExtension::kTileGrid) tile_count = extension.payload.back();
  }
  // Has to follow the extensions, since the tile count decides how each record is laid out.
  for (ZerfRecord& record : file.records) record = read_record(in, file, tile_count);
  return file;
}

Bytes wrap_in_zerf(int width, int height, const std::vector<Bytes>& payloads) {
  ZerfFile file{.width = width, .height = height};
  for (const Bytes& payload : payloads) file.records.push_back({.video = payload});
  return file.build();
}

}  // namespace zavo::test
