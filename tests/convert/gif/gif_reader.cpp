/*
 * Decodes a GIF with giflib and rebuilds the screen as it stands during each frame. read_gif loads
 * the whole file through read_bytes, then calls play once per image, in order, on one shared
 * screen. The order matters because a frame only draws over what the earlier ones left. Files that
 * break the expectations raise an exception, which fails the test.
 */
#include "convert/gif/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace zavo::test {
namespace {

int read_bytes(GifFileType* file, GifByteType* to, int wanted) {
  // This is read_gif's own view of the bytes. It shrinks with each read, so what remains at the
  // end is trailing data.
  ByteView& rest = *static_cast<ByteView*>(file->UserData);
  const size_t count = std::min<size_t>(wanted, rest.size());
  std::copy_n(rest.begin(), count, to);
  rest = rest.subspan(count);
  return static_cast<int>(count);
}

int loop_count_of(const SavedImage& first) {
  if (first.ExtensionBlockCount < 2) return -1;
  const ExtensionBlock* blocks = first.ExtensionBlocks;
  if (std::string(blocks[0].Bytes, blocks[0].Bytes + blocks[0].ByteCount) != "NETSCAPE2.0") return -1;
  // The second block holds an identifier byte and then the count, low byte first: 1, 5, 1 gives 5
  // + 256 = 261.
  return blocks[1].Bytes[1] | blocks[1].Bytes[2] << 8;
}

GifFrame play(GifFileType& file, int number, Bytes& screen) {
  GraphicsControlBlock control;
  if (DGifSavedExtensionToGCB(&file, number, &control) != GIF_OK) {
    throw std::runtime_error("no control block");
  }
  const GifImageDesc& image = file.SavedImages[number].ImageDesc;
  const ColorMapObject* map = image.ColorMap ? image.ColorMap : file.SColorMap;
  const auto pixel_at = [&](int i) {
    // With a screen 8 wide and an image 2 wide at left 3, top 1, pixel 3 lies in row 2, column 4,
    // which is byte 4 * 20 = 80.
    return &screen.at(4 * ((image.Top + i / image.Width) * file.SWidth + image.Left + i % image.Width));
  };

  for (int i = 0; i < image.Width * image.Height; ++i) {
    const int index = file.SavedImages[number].RasterBits[i];
    // Checked before transparency, so even the transparent index needs an entry in the palette.
    if (!map || index >= map->ColorCount) throw std::runtime_error("an index without a colour");
    const auto [r, g, b] = map->Colors[index];
    if (index != control.TransparentColor) {
      std::ranges::copy(std::array<uint8_t, 4>{r, g, b, 255}, pixel_at(i));
    }
  }
  // The screen is copied before the disposal, which takes effect only when the frame's time is
  // over.
  GifFrame frame = {control.DelayTime, image.ColorMap != nullptr, screen};
  if (control.DisposalMode == DISPOSE_BACKGROUND) {
    for (int i = 0; i < image.Width * image.Height; ++i) std::fill_n(pixel_at(i), 4, 0);
  }
  return frame;
}

}  // namespace

Gif read_gif(ByteView bytes) {
  const auto close = [](GifFileType* file) { DGifCloseFile(file, nullptr); };
  const std::unique_ptr<GifFileType, decltype(close)> file(DGifOpen(&bytes, read_bytes, nullptr));
  if (!file || DGifSlurp(file.get()) != GIF_OK || !bytes.empty()) throw std::runtime_error("not a sound GIF");

  Gif gif = {file->SWidth, file->SHeight, loop_count_of(file->SavedImages[0]), {}, {}};
  if (const ColorMapObject* map = file->SColorMap) {
    // A giflib colour is three single bytes, so the table can be read as a flat run of R, G, B.
    const auto* colors = reinterpret_cast<const uint8_t*>(map->Colors);
    gif.global_palette.assign(colors, colors + 3 * map->ColorCount);
  }
  Bytes screen(4 * gif.width * gif.height);
  for (int i = 0; i < file->ImageCount; ++i) gif.frames.push_back(play(*file, i, screen));
  return gif;
}

}  // namespace zavo::test
