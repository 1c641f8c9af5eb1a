/*
 * Reads the bit-packed header at the start of a ZERF file, both for the decoder and for hosts that
 * only want to query a file. read_zerf_header waits until the length given in the byte after the
 * magic has arrived, checks the signature on a padded copy, and then reads the fields in file
 * order. The two exports at the end keep no state: one compares just the magic, the other parses
 * the header and copies it into the host's ZerfInfo.
 */
#include "api/header.h"

#include <algorithm>
#include <array>

#include "codec/bit_reader.h"
#include "zavo/zavo.h"

namespace zavo {
namespace {

constexpr std::array<uint8_t, 4> kMagic = {'z', 'e', 'r', 'f'};
constexpr size_t kLengthOffset = kMagic.size();

// What zavo_dec_getZERFInfo_4 demands, though the decoder takes shorter files and later versions.
constexpr int kInfoMinBytes = 40;
constexpr int kInfoMaxVersion = 2;

// A header that is too short for its fields reads on into the bytes behind it, so the reader gets a copy in
// which those that have not been supplied are zeros.
using HeaderWindow = std::array<uint8_t, UINT8_MAX + kBitReaderPadding>;

int zavo_bit_reader_init(BitReader& bits, const uint8_t* data, int size_in_bits) {
  return hevc_bitreader_init(bits, data, size_in_bits / 8);
}

constexpr auto zavo_bit_reader_read = hevc_bitreader_read_bits;

bool read_signature(BitReader& bits, int length) {
  for (const uint8_t expected : kMagic) {
    if (zavo_bit_reader_read(bits, 8) != expected) return false;
  }
  // This read also moves the reader past the length byte, to the version, where read_fields
  // starts.
  return zavo_bit_reader_read(bits, 8) == length;
}

// The reads follow the order of the file, and the version has to come first because
// has_extensions() and to_milliseconds() depend on it. A stored delay of 5 gives 50 ms from
// version 2 on, and 5 ms before.
void read_fields(BitReader& bits, ZerfHeader& header) {
  header.version = zavo_bit_reader_read(bits, 16);
  header.width = zavo_bit_reader_read(bits, 16);
  header.height = zavo_bit_reader_read(bits, 16);
  // Stored less one, so 0 means one frame.
  header.frame_count = zavo_bit_reader_read(bits, 16) + 1;
  header.single_image = header.has_extensions() ? zavo_bit_reader_read(bits, 8) != 0 : header.version == 1;
  header.loop_count = zavo_bit_reader_read(bits, 16);

  header.has_alpha = zavo_bit_reader_read(bits, 1);
  // A value is present only behind a set flag. Reading it regardless would shift every field after
  // it.
  if (header.has_alpha) header.alpha_kind = zavo_bit_reader_read(bits, 7);
  header.has_fixed_delay = zavo_bit_reader_read(bits, 1);
  if (header.has_fixed_delay) header.fixed_delay_ms = header.to_milliseconds(zavo_bit_reader_read(bits, 16));
  header.has_fixed_disposal = zavo_bit_reader_read(bits, 1);
  if (header.has_fixed_disposal) header.fixed_disposal = zavo_bit_reader_read(bits, 2);
  header.has_palette = zavo_bit_reader_read(bits, 1);
  if (header.has_palette) header.palette_bits = zavo_bit_reader_read(bits, 4);
}

// A value whose flag is off is not written, so the host's struct keeps what it held there.
void fill_info(const ZerfHeader& header, ZerfInfo& info) {
  info.width = header.width;
  info.height = header.height;
  info.frame_count = header.frame_count;
  info.single_image = header.single_image;
  info.loop_count = header.loop_count;
  info.has_alpha = header.has_alpha;
  if (header.has_alpha) info.alpha_kind = header.alpha_kind;
  info.has_fixed_delay = header.has_fixed_delay;
  if (header.has_fixed_delay) info.fixed_delay_ms = header.fixed_delay_ms;
  info.has_fixed_disposal = header.has_fixed_disposal;
  if (header.has_fixed_disposal) info.fixed_disposal = header.fixed_disposal;
}

int check_query_input(const uint8_t* data, int len, int needed) {
  if (!data && len > 0) return ZAVO_ERR_INVALID_DATA;
  // A null pointer with length 0 ends here too, as input that is still to come.
  return len < needed ? ZAVO_ERR_NEED_MORE_DATA : ZAVO_OK;
}

}  // namespace

int read_zerf_header(ByteSpan file, ZerfHeader& header) {
  // Five bytes are needed before the length can be looked up, so the order of the tests matters.
  // With 30 in that byte, a file of 29 bytes still has to wait.
  if (file.size() <= kLengthOffset || file.size() < file[kLengthOffset]) return ZAVO_ERR_NEED_MORE_DATA;
  const int length = file[kLengthOffset];

  HeaderWindow window{};
  std::copy_n(file.begin(), std::min(file.size(), window.size()), window.begin());
  BitReader bits;
  if (zavo_bit_reader_init(bits, window.data(), 8 * length) < 0) return ZAVO_ERR_INVALID_DATA;
  if (!read_signature(bits, length)) return ZAVO_ERR_INVALID_DATA;

  // Starts from defaults, so that values whose flags are off read as zero.
  header = {.length = length};
  read_fields(bits, header);
  return ZAVO_OK;
}

}  // namespace zavo

int zavo_dec_isZERF_4(const uint8_t* data, int len) {
  if (const int code = zavo::check_query_input(data, len, zavo::kMagic.size())) return code;
  return std::equal(zavo::kMagic.begin(), zavo::kMagic.end(), data) ? ZAVO_OK : ZAVO_ERR_INVALID_DATA;
}

int zavo_dec_getZERFInfo_4(const uint8_t* data, int len, ZerfInfo* info) {
  // Without info this is only the signature test, for which four bytes are enough.
  if (!info) return zavo_dec_isZERF_4(data, len);
  if (const int code = zavo::check_query_input(data, len, zavo::kInfoMinBytes)) return code;

  zavo::ZerfHeader header;
  if (const int code = zavo::read_zerf_header({data, static_cast<size_t>(len)}, header)) return code;
  if (header.version > zavo::kInfoMaxVersion) return ZAVO_ERR_INVALID_DATA;
  zavo::fill_info(header, *info);
  return ZAVO_OK;
}
