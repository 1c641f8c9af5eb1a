/*
 * Writes the stream in the order open(), put_image() for each frame, close(). giflib sends its
 * bytes back through gif_enc_output(), which appends them to the output buffer and remembers a
 * failure in bytes_lost_. put_image() and close() check that flag after their writes, so a loss
 * that giflib passes over still surfaces.
 */
#include "convert/gif/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>

namespace zavo {
namespace {

constexpr int kFullColorResolution = 8;
constexpr int kBackgroundIndex = 0;
constexpr int kMsPerDelayUnit = 10;

// A palette, or none, as giflib takes it. giflib copies what it keeps.
class ColorMapView {
 public:
  // Borrows the palette's colours, so the palette must outlive the view. The number of bits
  // follows from the size: 16 entries need 4.
  explicit ColorMapView(const Palette* palette) {
    static_assert(sizeof(Rgb) == sizeof(GifColorType));
    if (!palette) return;
    map_.ColorCount = palette->size;
    map_.BitsPerPixel = GifBitSize(palette->size);
    map_.Colors = reinterpret_cast<GifColorType*>(const_cast<Rgb*>(palette->colors.data()));
  }

  const ColorMapObject* get() const { return map_.Colors ? &map_ : nullptr; }
  int color_resolution() const { return map_.Colors ? map_.BitsPerPixel : kFullColorResolution; }

 private:
  ColorMapObject map_ = {};
};

// Each block's length is written as a single byte, so a block holds at most 255 bytes.
bool put_extension(GifFileType* file, int label, std::initializer_list<std::span<const uint8_t>> blocks) {
  if (EGifPutExtensionLeader(file, label) != GIF_OK) return false;
  for (const auto block : blocks) {
    if (EGifPutExtensionBlock(file, static_cast<int>(block.size()), block.data()) != GIF_OK) return false;
  }
  return EGifPutExtensionTrailer(file) == GIF_OK;
}

bool gif_enc_put_loop_extension(GifFileType* file, int loop_count) {
  static constexpr uint8_t kApplication[] = "NETSCAPE2.0";
  constexpr uint8_t kLoopBlockId = 1;
  // The count goes low byte first: 300 becomes 44 and 1. Players take 0 as endless.
  const uint8_t loop[] = {kLoopBlockId, static_cast<uint8_t>(loop_count),
                          static_cast<uint8_t>(loop_count >> 8)};
  // The literal's closing zero is left out, which makes the 11 bytes that the format expects.
  return put_extension(file, APPLICATION_EXT_FUNC_CODE, {{kApplication, sizeof(kApplication) - 1}, loop});
}

bool put_graphics_control(GifFileType* file, const GifImage& image) {
  // GIF counts delays in hundredths of a second, in 16 bits. The division drops the rest, so 45 ms
  // becomes 4 units, and longer delays stop at 65535.
  const GraphicsControlBlock control = {
      .DisposalMode = image.clear_afterwards ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT,
      .UserInputFlag = false,
      .DelayTime = std::min<int>(image.delay_ms / kMsPerDelayUnit, UINT16_MAX),
      .TransparentColor = image.transparent_index,
  };
  uint8_t block[4];
  EGifGCBToExtension(&control, block);
  return put_extension(file, GRAPHICS_EXT_FUNC_CODE, {block});
}

bool put_pixels(GifFileType* file, const GifImage& image) {
  const auto [left, top, width, height] = image.rect;
  const ColorMapView map(image.local_palette);
  if (EGifPutImageDesc(file, left, top, width, height, /*GifInterlace=*/false, map.get()) != GIF_OK) {
    return false;
  }
  // The indexes cover the whole screen, so each line skips what lies outside the rectangle. On a
  // screen 100 wide, a rectangle at left 10 and top 2 starts at index 210.
  for (int y = top; y < top + height; ++y) {
    if (EGifPutLine(file, image.indexes + y * file->SWidth + left, width) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

bool GifWriter::open(int width, int height, const Palette* global_palette, int loop_count) {
  int error = 0;
  // giflib keeps this pointer for its callback, so the writer must not move while the file is
  // open. If a later step fails, the destructor closes the file.
  file_ = EGifOpen(this, gif_enc_output, &error);
  if (!file_) return false;
  // Must precede the screen descriptor, since the version is written along with it.
  EGifSetGifVersion(file_, /*gif89=*/true);

  const ColorMapView map(global_palette);
  return EGifPutScreenDesc(file_, width, height, map.color_resolution(), kBackgroundIndex, map.get()) ==
             GIF_OK &&
         gif_enc_put_loop_extension(file_, loop_count);
}

bool GifWriter::put_image(const GifImage& image) {
  return put_graphics_control(file_, image) && put_pixels(file_, image) && !bytes_lost_;
}

bool GifWriter::close() {
  int error = 0;
  // Clearing file_ first makes a second call, such as the destructor's, fail without closing
  // twice. The flag is read last, to cover the trailer's bytes.
  return file_ && EGifCloseFile(std::exchange(file_, nullptr), &error) == GIF_OK && !bytes_lost_;
}

int GifWriter::gif_enc_output(GifFileType* file, const uint8_t* bytes, int count) {
  auto& writer = *static_cast<GifWriter*>(file->UserData);
  if (!writer.out_.append(bytes, count)) writer.bytes_lost_ = true;
  return writer.bytes_lost_ ? -1 : count;
}

}  // namespace zavo
