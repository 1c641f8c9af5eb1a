#include "codec/packet.h"

namespace zavo {

void packet_init(CodedPacket* packet) {
  packet->payload_ref = nullptr;
  packet->pts = kNoTimestamp;
  packet->dts = kNoTimestamp;
  packet->stream_number = 0;
  packet->flags = 0;
  packet->duration = 0;
  packet->byte_position = -1;
  packet->extended_duration = 0;
}

}  // namespace zavo
