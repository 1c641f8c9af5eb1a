// The GIF89a stream, written through giflib.
#pragma once

#include <cstdint>

#include "convert/gif/palette.h"
#include "convert/gif/rect.h"
#include "convert/output_buffer.h"

struct GifFileType;

namespace zavo {

struct GifImage {
  Rect rect;
  uint8_t* indexes;              // of the whole screen, in packed rows
  const Palette* local_palette;  // null for the global one
  uint8_t transparent_index;
  int delay_ms;
  bool clear_afterwards;
};

// After a failure the stream is of no use. Palettes have 2, 4, ... 256 entries.
class GifWriter {
 public:
  explicit GifWriter(OutputBuffer& out) : out_(out) {}
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  ~GifWriter() { static_cast<void>(close()); }

  // Writes all that precedes the first image. The palette may be null.
  [[nodiscard]] bool open(int width, int height, const Palette* global_palette, int loop_count);
  bool is_open() const { return file_ != nullptr; }

  [[nodiscard]] bool put_image(const GifImage& image);

  // Writes the trailer. Fails when the stream is not open.
  [[nodiscard]] bool close();

 private:
  static int gif_enc_output(GifFileType* file, const uint8_t* bytes, int count);

  OutputBuffer& out_;
  GifFileType* file_ = nullptr;
  bool bytes_lost_ = false;  // giflib ignores the result of many of its writes
};

}  // namespace zavo
