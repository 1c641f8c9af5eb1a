#include "api/jbig_mask.h"

#include "zavo/zavo.h"

namespace zavo {
namespace {

constexpr uint64_t kMaxBits = ZAVO_MAX_PIXELS;
constexpr uint64_t kCoderStateBits = 8 * sizeof(jbg_ardec_state);

// JBIG-KIT allocates whatever the header (T.82, 6.2.2) asks for, and aborts the process if that fails.
bool is_acceptable_header(ByteSpan payload, uint32_t width, uint32_t height) {
  ByteReader reader(payload);
  reader.skip(1);  // the first layer
  const uint64_t layers = reader.read_u8() + 1;
  const uint64_t planes = reader.read_u8();
  reader.skip(1);
  if (reader.read_u32() != width) return false;
  // A NEWLEN marker may yet lower the height.
  const uint64_t declared_height = reader.read_u32();
  if (declared_height < height) return false;
  return planes * width * declared_height <= kMaxBits && planes * layers * kCoderStateBits <= kMaxBits;
}

}  // namespace

bool JbigMask::decode(ByteSpan payload, uint32_t width, uint32_t height) {
  if (!is_acceptable_header(payload, width, height)) return false;
  // JBIG-KIT only reads its input, though it does not declare so.
  if (jbg_dec_in(&state_, const_cast<uint8_t*>(payload.data()), payload.size(), nullptr) != JBG_EOK) {
    return false;
  }
  return jbg_dec_getwidth(&state_) == width && jbg_dec_getheight(&state_) == height;
}

}  // namespace zavo
