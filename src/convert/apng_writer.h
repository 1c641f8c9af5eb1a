// Animated PNG over a libpng that knows nothing of animation. libpng compresses each frame as an image of
// its own, whose data then moves into the animation's chunks.
#pragma once

#include <cstdint>
#include <span>

#include "convert/output_buffer.h"
#include "convert/png_stream.h"
#include "zavo/zavo.h"

namespace zavo {

// Call begin, add_frame for each frame announced, and finish. After a failure the output is of no use.
class ApngWriter {
 public:
  explicit ApngWriter(OutputBuffer& out) : stream_(out) {}

  // 0 plays repeat for ever.
  [[nodiscard]] bool begin(int width, int height, int frame_count, int plays);

  // The frame is R, G, B, A, has the animation's size, and replaces the one before it.
  [[nodiscard]] bool add_frame(const ZavoFrame& frame);

  [[nodiscard]] bool finish();

 private:
  [[nodiscard]] bool write_frame_control(const ZavoFrame& frame);
  [[nodiscard]] bool write_frame_data(std::span<const uint8_t> image);
  [[nodiscard]] bool write_chunk(const char* type, std::span<const uint8_t> data);
  [[nodiscard]] bool write_numbered_chunk(const char* type, std::span<const uint8_t> data);

  PngStream stream_;
  uint32_t sequence_number_ = 0;  // counts fcTL and fdAT chunks alike
  bool first_frame_ = true;
};

}  // namespace zavo
