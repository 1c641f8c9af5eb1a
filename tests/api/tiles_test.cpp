#include <gtest/gtest.h>

#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

// Three by three pictures of 100 x 50, for a frame of 200 x 100.
ZerfFile nine_tiles(int tile_width, int tile_height) {
  ZerfFile file = load_zerf("files/grid-exact.zerf");
  file.records.resize(1);
  file.extensions.clear();
  file.add_tile_grid(tile_width, tile_height, 9);
  return file;
}

TEST(Tiles, OddTilesCoverEveryPlanarSample) {
  constexpr int kTileWidth = 99;
  constexpr int kTileHeight = 49;
  const ZerfFile file = nine_tiles(kTileWidth, kTileHeight);
  const auto tiles = decode_all(wrap_in_zerf(100, 50, file.records[0].tiles), ZAVO_FORMAT_YUV420);
  const auto frames = decode_all(file.build(), ZAVO_FORMAT_YUV420);
  ASSERT_EQ(tiles.size(), 9u);
  ASSERT_EQ(frames.size(), 1u);

  // A chroma sample that two tiles share is the later one's.
  Bytes expected;
  for (const auto& [plane_start, scale] : {std::pair{0, 1}, {5000, 2}, {6250, 2}}) {
    for (int y = 0; y < file.height / scale; ++y) {
      for (int x = 0; x < file.width / scale; ++x) {
        const int row = (scale * y + scale - 1) / kTileHeight;
        const int column = (scale * x + scale - 1) / kTileWidth;
        const int tile_y = y - row * kTileHeight / scale;
        const int tile_x = x - column * kTileWidth / scale;
        expected.push_back(tiles[3 * row + column].pixels[plane_start + tile_y * 100 / scale + tile_x]);
      }
    }
  }
  EXPECT_EQ(frame_digest(frames[0].pixels), frame_digest(expected));
}

TEST(Tiles, RefusesGridsThatDoNotFit) {
  ZerfFile damaged = nine_tiles(100, 50);
  damaged.records[0].tiles.back().clear();
  ZerfFile huge{.width = 16, .height = 16, .records = {{.video = Bytes(8)}}};
  huge.add_tile_grid(65535, 65535, 1);

  const struct {
    const char* about;
    ZerfFile file;
    int code;
  } cases[] = {
      {"tile height 0", nine_tiles(100, 0), ZAVO_ERR_OTHER},
      {"six tiles would do", nine_tiles(101, 50), ZAVO_ERR_OTHER},
      {"pictures of another size", nine_tiles(98, 50), ZAVO_ERR_INVALID_DATA},
      {"no picture for an empty tile", damaged, ZAVO_ERR_INVALID_DATA},
      {"a tile of too many pixels", huge, ZAVO_ERR_NO_MEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    HostDecoder decoder;
    EXPECT_EQ(decoder.feed(c.file.build()), c.code);
    EXPECT_EQ(decoder.feed(), c.code);
    EXPECT_TRUE(decoder.frames.empty());
  }
}

}  // namespace
}  // namespace zavo::test
