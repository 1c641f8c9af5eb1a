// A bi-level image (ITU-T T.82), decoded by JBIG-KIT.
#pragma once

#include <csetjmp>
#include <cstdint>

extern "C" {
#include <jbig.h>
}

#include "api/byte_reader.h"

namespace zavo {

// Leads each block that JBIG-KIT takes, and links it to the others of its decode.
struct JbigBlockLink {
  JbigBlockLink* prev;
  JbigBlockLink* next;
};

class JbigMask {
 public:
  JbigMask() { jbg_dec_init(&state_); }
  JbigMask(const JbigMask&) = delete;
  JbigMask& operator=(const JbigMask&) = delete;
  ~JbigMask() { jbg_dec_free(&state_); }

  // Whether the payload is a whole image of this size. Called once. When memory runs out it returns false
  // with every block of the decode freed, and the object is as new.
  [[nodiscard]] bool decode(ByteSpan payload, uint32_t width, uint32_t height);

  // Each row starts a byte, and its first pixel is the most significant bit.
  const uint8_t* rows() const { return jbg_dec_getimage(&state_, 0); }

  // For the heap that JBIG-KIT calls, which knows the mask of its thread's decode.
  JbigBlockLink& blocks() { return blocks_; }
  [[noreturn]] void give_up() { std::longjmp(out_of_memory_, 1); }

 private:
  [[nodiscard]] bool decode_image(ByteSpan payload);
  void free_blocks();

  jbg_dec_state state_{};
  JbigBlockLink blocks_{&blocks_, &blocks_};  // a ring, whose blocks unlink themselves when freed
  std::jmp_buf out_of_memory_{};
};

}  // namespace zavo
