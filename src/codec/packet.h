// One unit of compressed input.
#pragma once

#include <cstdint>

#include "codec/buffer.h"

namespace zavo {

inline constexpr int64_t kNoTimestamp = INT64_MIN;

struct CodedPacket {
  BufferRef* payload_ref;
  int64_t pts;
  int64_t dts;
  const uint8_t* data;
  int32_t size;  // 0 asks the codec for one picture that it still holds
  int32_t stream_number;
  int32_t flags;
  int32_t duration;
  int64_t byte_position;
  int64_t extended_duration;
};

// Gives every field but data and size its default.
void packet_init(CodedPacket* packet);

}  // namespace zavo
