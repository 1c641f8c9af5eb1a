/*
 * Decodes a whole file into PNG output, either as one animated stream or as a separate PNG for
 * each frame. Both functions open a FrameSource on the bytes, pull frames from it in order and
 * give up at the first failure. The animation is written through to the caller's buffer, while the
 * sequence gathers finished images in an ImageList that frees them unless the loop reaches its
 * end.
 */
#include "convert/png_converter.h"

#include <cstdlib>
#include <utility>

#include "codec/error.h"
#include "convert/apng_writer.h"
#include "convert/frame_source.h"
#include "convert/png_writer.h"

namespace zavo {
namespace {

// Owns the images and their two arrays until the host takes all of them.
class ImageList {
 public:
  // Either allocation can fail alone, so allocated() must be true before take() is called.
  explicit ImageList(int capacity)
      : buffers_(static_cast<uint8_t**>(std::calloc(capacity, sizeof(uint8_t*)))),
        sizes_(static_cast<int*>(std::calloc(capacity, sizeof(int)))) {}
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  ~ImageList() {
    // Only the first count_ entries hold an image. After release() the count is 0 and both arrays
    // are null, so nothing that the host took is freed here.
    for (int i = 0; i < count_; ++i) std::free(buffers_[i]);
    std::free(static_cast<void*>(buffers_));
    std::free(sizes_);
  }

  bool allocated() const { return buffers_ && sizes_; }

  void take(OutputBuffer& image) {
    // The size is read first because release() resets it to 0. It fits an int, as OutputBuffer
    // stops at INT32_MAX.
    sizes_[count_] = static_cast<int>(image.size());
    buffers_[count_++] = image.release();
  }

  void release(uint8_t*** buffers, int** sizes) {
    count_ = 0;
    *buffers = std::exchange(buffers_, nullptr);
    *sizes = std::exchange(sizes_, nullptr);
  }

 private:
  uint8_t** buffers_;
  int* sizes_;
  int count_ = 0;
};

}  // namespace

int convert_to_apng(std::span<const uint8_t> file, OutputBuffer& out, bool one_frame) {
  FrameSource source;
  int plays = 0;
  int width = 0;
  int height = 0;
  ZAVO_TRY(source.open(file));
  ZAVO_TRY(source.query(ZAVO_OPTION_LOOP_COUNT, &plays));
  ZAVO_TRY(source.query(ZAVO_OPTION_WIDTH, &width));
  ZAVO_TRY(source.query(ZAVO_OPTION_HEIGHT, &height));
  const int frame_count = one_frame ? 1 : source.frame_count();

  ApngWriter writer(out);
  if (!writer.begin(width, height, frame_count, plays)) return ZAVO_ERR_FAILED;
  for (int i = 0; i < frame_count; ++i) {
    const ZavoFrame* frame = nullptr;
    ZAVO_TRY(source.next(&frame));
    if (!writer.add_frame(*frame)) return ZAVO_ERR_FAILED;
  }
  return writer.finish() ? ZAVO_OK : ZAVO_ERR_FAILED;
}

int convert_to_png_sequence(std::span<const uint8_t> file, int* count, uint8_t*** buffers, int** sizes) {
  *buffers = nullptr;
  *sizes = nullptr;
  FrameSource source;
  ZAVO_TRY(source.open(file));
  *count = source.frame_count();

  ImageList images(source.frame_count());
  if (!images.allocated()) return ZAVO_ERR_FAILED;
  for (int i = 0; i < source.frame_count(); ++i) {
    const ZavoFrame* frame = nullptr;
    ZAVO_TRY(source.next(&frame));
    OutputBuffer image;
    if (!png_out_encode_frame(*frame, image)) return ZAVO_ERR_FAILED;
    images.take(image);
  }
  images.release(buffers, sizes);
  return ZAVO_OK;
}

}  // namespace zavo
