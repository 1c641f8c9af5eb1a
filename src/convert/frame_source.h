// The R, G, B, A frames of a complete ZERF file, one by one.
#pragma once

#include <cstdint>
#include <span>

#include "convert/decoder_handle.h"
#include "zavo/zavo.h"

namespace zavo {

// Every call returns ZAVO_OK or the code that the converter reports.
class FrameSource {
 public:
  // Parses the whole file, which must hold every frame that its header announces.
  [[nodiscard]] int open(std::span<const uint8_t> file);

  // The frame is valid until the next call.
  [[nodiscard]] int next(const ZavoFrame** frame);

  [[nodiscard]] int query(int option, int* answer, const int* input = nullptr) const {
    return query_option(decoder_.get(), option, answer, input);
  }

  // At least 1: the header stores the count less one.
  int frame_count() const { return frame_count_; }

 private:
  DecoderHandle decoder_;
  int frame_count_ = 0;
};

}  // namespace zavo
