// A bi-level image (ITU-T T.82), decoded by JBIG-KIT.
#pragma once

#include <cstdint>

extern "C" {
#include <jbig.h>
}

#include "api/byte_reader.h"

namespace zavo {

class JbigMask {
 public:
  JbigMask() { jbg_dec_init(&state_); }
  JbigMask(const JbigMask&) = delete;
  JbigMask& operator=(const JbigMask&) = delete;
  ~JbigMask() { jbg_dec_free(&state_); }

  // Whether the payload is a whole image of this size. Called once.
  [[nodiscard]] bool decode(ByteSpan payload, uint32_t width, uint32_t height);

  // Each row starts a byte, and its first pixel is the most significant bit.
  const uint8_t* rows() const { return jbg_dec_getimage(&state_, 0); }

 private:
  jbg_dec_state state_{};
};

}  // namespace zavo
