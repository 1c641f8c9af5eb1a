// NAL units: cutting a packet into them, and their header (7.3.1, Annex B).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zavo {

struct HevcDecoder;

enum NalType : int {
  kNalTrailN = 0,
  kNalTsaN = 2,
  kNalStsaN = 4,
  kNalRadlN = 6,
  kNalRaslN = 8,
  kNalRaslR = 9,
  kNalBlaWLp = 16,
  kNalBlaNLp = 18,
  kNalIdrWRadl = 19,
  kNalIdrNLp = 20,
  kNalCra = 21,
  kNalLastIrap = 23,
  kNalVps = 32,
  kNalSps = 33,
  kNalPps = 34,
  kNalEndOfSequence = 36,
  kNalEndOfBitstream = 37,
  kNalPrefixSei = 39,
  kNalSuffixSei = 40,
  kNalParameterSets = 50,  // our own: a VPS, an SPS and a PPS back to back, without trailing bits
};

constexpr bool is_slice(int type) { return type <= kNalRaslR || (type >= kNalBlaWLp && type <= kNalCra); }
constexpr bool is_irap(int type) { return type >= kNalBlaWLp && type <= kNalLastIrap; }
constexpr bool is_bla(int type) { return type >= kNalBlaWLp && type <= kNalBlaNLp; }
constexpr bool is_idr(int type) { return type == kNalIdrWRadl || type == kNalIdrNLp; }
constexpr bool is_rasl(int type) { return type == kNalRaslN || type == kNalRaslR; }
constexpr bool is_leading(int type) { return type >= kNalRadlN && type <= kNalRaslR; }

// Zero bytes behind every payload, so that neither the bit reader nor the CABAC engine tests bounds.
inline constexpr int kNalPadding = 16;

// One unescaped unit. Its buffer only grows, and serves the same slot of every later packet.
struct NalUnit {
  uint8_t* buffer;
  size_t capacity;
  int32_t size;
};

struct NalList {
  NalList() = default;
  NalList(const NalList&) = delete;
  NalList& operator=(const NalList&) = delete;
  ~NalList();

  NalUnit* units = nullptr;
  int32_t count = 0;
  int32_t slots = 0;
};

// Fills `nals` with the units of a packet.
[[nodiscard]] int hevc_split_nals(NalList& nals, std::span<const uint8_t> packet);

// Copies the unit that `source` starts with, less its emulation-prevention bytes. Returns the bytes consumed.
[[nodiscard]] int hevc_unescape_nal(std::span<const uint8_t> source, NalUnit& nal);

// Stores the header's fields in the decoder, and returns nuh_layer_id.
[[nodiscard]] int hevc_parse_nal_header(HevcDecoder& dec);

}  // namespace zavo
