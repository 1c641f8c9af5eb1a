/*
 * Cuts a packet into NAL units at the start codes and copies each, without its escape bytes, into
 * a buffer of its own. One marker search serves both jobs: a marker that ends in 03 is an escape
 * inside the unit, and any other ends the unit. The list and its buffers stay from packet to
 * packet, so that their memory is reused. The header is parsed separately, from the decoder's bit
 * reader.
 */
#include "hevc/nal.h"

#include <algorithm>
#include <cstring>

#include "codec/mem.h"
#include "hevc/decoder.h"

namespace zavo {
namespace {

constexpr uint8_t kEscapeByte = 3;

// The first 00 00 0x with x <= 3 at or after `from`, or the size.
size_t find_marker(std::span<const uint8_t> data, size_t from) {
  while (from + 2 < data.size()) {
    // The search stops two bytes short of the end, so zero[1] and zero[2] stay inside the data.
    const auto* zero = static_cast<const uint8_t*>(std::memchr(&data[from], 0, data.size() - 2 - from));
    if (!zero) break;
    from = zero - data.data();
    if (zero[1] == 0 && zero[2] <= kEscapeByte) return from;
    ++from;
  }
  return data.size();
}

// A unit runs up to the first marker that is not an escape.
std::span<const uint8_t> first_unit(std::span<const uint8_t> data) {
  size_t end = find_marker(data, 0);
  while (end < data.size() && data[end + 2] == kEscapeByte) end = find_marker(data, end + 3);
  return data.first(end);
}

int grow(NalList& nals) {
  const int slots = std::max(4, 2 * nals.slots);
  auto* units = static_cast<NalUnit*>(mem_realloc_array(nals.units, slots, sizeof(NalUnit)));
  if (!units) return kErrNoMemory;
  // New slots need a null buffer and no capacity before they are first allocated or freed.
  std::fill(units + nals.slots, units + slots, NalUnit{});
  nals.units = units;
  nals.slots = slots;
  return 0;
}

}  // namespace

NalList::~NalList() {
  // Runs to slots, not count, because units of earlier, longer packets still own buffers.
  for (int i = 0; i < slots; ++i) mem_free(units[i].buffer);
  mem_free(units);
}

int hevc_unescape_nal(std::span<const uint8_t> source, NalUnit& nal) {
  const auto unit = first_unit(source);
  mem_fast_alloc(&nal.buffer, &nal.capacity, uint64_t{unit.size()} + kNalPadding);
  if (!nal.buffer) return kErrNoMemory;

  uint8_t* out = nal.buffer;
  for (size_t from = 0; from < unit.size();) {
    // Keeps the two zeros and skips the 03, so 00 00 03 01 becomes 00 00 01. With no marker left,
    // the rest is copied and the loop ends.
    const size_t escape = std::min(find_marker(unit, from) + 2, unit.size());
    out = std::copy(unit.data() + from, unit.data() + escape, out);
    from = escape + 1;
  }
  std::fill_n(out, kNalPadding, 0);
  nal.size = static_cast<int32_t>(out - nal.buffer);
  // Escapes are counted, because the caller advances through the source by this number.
  return static_cast<int>(unit.size());
}

int hevc_split_nals(NalList& nals, std::span<const uint8_t> packet) {
  nals.count = 0;
  while (packet.size() >= 4) {
    // Steps over extra zeros: 00 00 00 01 is a start code one byte later.
    if (packet[2] == 0) {
      packet = packet.subspan(1);
      continue;
    }
    if (packet[0] != 0 || packet[1] != 0 || packet[2] != 1) return kErrInvalidData;
    packet = packet.subspan(3);

    if (nals.count == nals.slots) ZAVO_TRY(grow(nals));
    const int consumed = hevc_unescape_nal(packet, nals.units[nals.count]);
    ZAVO_TRY(consumed);
    ++nals.count;
    packet = packet.subspan(consumed);
  }
  return 0;
}

int hevc_parse_nal_header(HevcDecoder& dec) {
  BitReader& bits = dec.ctu.bit_reader;
  if (hevc_bitreader_read_bit(bits)) return kErrInvalidData;  // forbidden_zero_bit
  dec.nal_unit_type = hevc_bitreader_read_bits(bits, 6);
  dec.nuh_layer_id = hevc_bitreader_read_bits(bits, 6);
  // Coded plus one, so a coded 0 gives -1 and is refused below.
  dec.temporal_id = hevc_bitreader_read_bits(bits, 3) - 1;
  return dec.temporal_id < 0 ? kErrInvalidData : dec.nuh_layer_id;
}

}  // namespace zavo
