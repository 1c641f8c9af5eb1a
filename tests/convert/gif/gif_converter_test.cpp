/*
 * Converts whole container files to GIF, reads the result back with giflib and compares it with
 * the pictures the decoder gives for the same file. Helpers build the options and cut the sample
 * animation to a wanted length. The tests cover the palette modes, dropped frames, resizing,
 * palettes from the container, and files that are cut or damaged. The modes with a global palette
 * read the file twice, so several tests check that both passes pick the same frames or count on
 * correctly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "convert/converters.h"
#include "convert/gif/gif_reader.h"
#include "support/corpus.h"
#include "support/host.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr int kModes[] = {ZAVO_GIF_PALETTE_PER_FRAME, ZAVO_GIF_PALETTE_GLOBAL_SAMPLED,
                          ZAVO_GIF_PALETTE_GLOBAL};

Conversion convert(ByteView file, int mode, const ZavoGifOptions& options = {}) {
  // The options travel as a size and a pointer, so they need to live only until to_picture
  // returns.
  return to_picture(file, {ZAVO_PIC_GIF, 0, mode, 1, sizeof options, &options});
}

Bytes gif_bytes(ByteView file, int mode, const ZavoGifOptions& options = {}) {
  // After a failed conversion there is no image, and at() throws rather than let a test compare
  // empty results.
  return convert(file, mode, options).images.at(0);
}

Gif to_gif(ByteView file, int mode, const ZavoGifOptions& options = {}) {
  return read_gif(gif_bytes(file, mode, options));
}

ZerfFile animation(size_t frame_count) {
  ZerfFile file = load_zerf("files/animation.zerf");
  // The count may not exceed the records in the file, or the resize would append blank ones. The
  // stored frame count no longer fits and is dropped.
  file.records.resize(frame_count);
  file.frame_count.reset();
  return file;
}

void flatten_on_white(Picture& picture) {
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // i | 3 is the alpha byte of the pixel that i belongs to: 4 to 7 all give 7. Alpha is the last
    // byte of its pixel, so it is overwritten only after the three colours have used it.
    const int alpha = picture.pixels[i | 3];
    picture.pixels[i] =
        i % 4 == 3 ? 255 : static_cast<uint8_t>(picture.pixels[i] * alpha / 255 + 255 - alpha);
  }
}

// Over the picture's opaque pixels, in dB.
double psnr(const GifFrame& frame, const Picture& picture) {
  double error = 0;
  int count = 0;
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // Holes are left out because the screen shows earlier frames there.
    if (i % 4 == 3 || picture.pixels[i | 3] == 0) continue;
    const int difference = frame.screen.at(i) - picture.pixels[i];
    error += difference * difference;
    ++count;
  }
  // Identical pixels give an error of 0 and so an infinite result, which passes any lower bound
  // and wins any comparison.
  return 10 * std::log10(255.0 * 255 * count / error);
}

class GifOfCorpusFile : public testing::TestWithParam<const char*> {};

TEST_P(GifOfCorpusFile, ShowsItsFramesWithTheirDelaysAndLoopCount) {
  const CorpusCase source = corpus_case(std::string("files/") + GetParam() + ".zerf");
  std::vector<Picture> pictures = decode_all(source.read());
  // GIF has no partial alpha, so the expected pictures are blended with white first. After that
  // they have no holes.
  if (source.alpha_kind == ZAVO_ALPHA_STREAM) std::ranges::for_each(pictures, flatten_on_white);

  for (const int mode : kModes) {
    const Gif gif = to_gif(source.read(), mode);
    EXPECT_EQ(gif.loop_count, source.single_image ? 0 : source.loop_count);
    ASSERT_EQ(gif.frames.size(), pictures.size());

    // A frame shows through the holes of later ones until one has disposal 1.
    std::vector<bool> covered(source.width * source.height);
    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", frame " << i);
      const GifFrame& frame = gif.frames[i];
      EXPECT_EQ(frame.delay, pictures[i].delay / 10);
      // A palette in the container serves all frames, so even the per-frame mode then writes no
      // local ones.
      EXPECT_EQ(frame.has_local_palette, mode == ZAVO_GIF_PALETTE_PER_FRAME && source.palette.empty());
      // 31 dB is a root mean square error of about 7 levels, and 21 dB one of about 23. A palette
      // fixed in advance fits the frames less well.
      EXPECT_GT(psnr(frame, pictures[i]), source.palette.empty() ? 31 : 21);
      for (size_t p = 0; p < covered.size(); ++p) {
        const bool visible = covered[p] || pictures[i].pixels[4 * p + 3] != 0;
        ASSERT_EQ(frame.screen.at(4 * p + 3) != 0, visible) << "pixel " << p;
        // Disposal 1 uncovers the whole screen, not just the pixels this frame drew.
        covered[p] = visible && pictures[i].disposal != 1;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, GifOfCorpusFile,
                         testing::Values("still", "still-odd", "animation-fixed", "animation-v0",
                                         "long-delay", "palette-v0", "mask", "mask-progressive",
                                         "mask-standing", "alpha-420"));

// Heap order, tie-breaks and rounding hardly show in the pixels, so the bytes are pinned. The digests agree
// with a plain computation that takes none of the encoder's short cuts.
TEST(GifConverter, WritesTheSameBytesOnEveryPlatform) {
  const struct {
    const char* file;
    int mode;
    ZavoGifOptions options;
    const char* digest;
  } cases[] = {
      {"files/animation.zerf", 0, {}, "b4d02410d20f4e6e"},
      {"files/animation.zerf", 1, {97, 53, 7}, "ddf56236246f2a68"},
      {"files/mask-progressive.zerf", -1, {100, 100, -3}, "7f80f1e077dd2b14"},
      {"files/mask-standing.zerf", 1, {}, "64eead5111f98ab4"},
      {"files/alpha.zerf", 5, {0, 0, 3}, "88fb08bfddc6f126"},
      {"files/palette.zerf", 2, {}, "09e685e86d6d7c5c"},
  };
  for (const auto& [file, mode, options, digest] : cases) {
    EXPECT_EQ(frame_digest(gif_bytes(read_data_file(file), mode, options)), digest)
        << file << ", mode " << mode;
  }
}

TEST(GifConverter, DropsFramesByACounterThatRunsOnIntoTheSecondPass) {
  // With five of ten, odd counts are kept. In mode 0 these are frames 1, 3, 5 and so on. In mode 1
  // the first pass uses up counts 0 to 12, so frame 0 has count 13 in the second pass and the even
  // frames stay. Asking for 12 still drops frames 0 and 10, as nine of ten would. The delays fit
  // 40 ms * 10 / 5 = 80, 40 * 10 / 3 = 133 and 40 * 10 / 9 = 44, rounded down to hundredths.
  const struct {
    int mode, frames_per_ten, delay;
    std::vector<int> kept;
  } cases[] = {
      {0, 5, 8, {1, 3, 5, 7, 9, 11}},
      {1, 5, 8, {0, 2, 4, 6, 8, 10, 12}},
      {0, 3, 13, {2, 5, 9, 12}},
      {0, 12, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
  };
  const Bytes file = animation(13).build();
  const std::vector<Picture> pictures = decode_all(file);
  for (const auto& [mode, frames_per_ten, delay, kept] : cases) {
    std::vector<int> shown;
    for (const GifFrame& frame : to_gif(file, mode, {0, 0, frames_per_ten}).frames) {
      EXPECT_EQ(frame.delay, delay);
      // A GIF frame carries no number, so the source picture it resembles most tells which one was
      // kept.
      const auto likeness = [&](const Picture& picture) { return psnr(frame, picture); };
      shown.push_back(static_cast<int>(std::ranges::max_element(pictures, {}, likeness) - pictures.begin()));
    }
    EXPECT_EQ(shown, kept);
  }
}

TEST(GifConverter, FailsWhenTheFirstPassKeepsNoFrame) {
  for (const int mode : kModes) {
    // Count 0 is dropped at five of ten, so a file with one frame leaves nothing to encode. In the
    // global modes the second pass would keep it, at count 1, but the conversion has to fail all
    // the same.
    EXPECT_EQ(convert(animation(1).build(), mode, {0, 0, 5}).code, ZAVO_ERR_FAILED);
  }
}

TEST(GifConverter, ResizesOnlyWhenBothSidesShrinkAndThenEvensTheDelays) {
  // The source is 160 x 120. A side that is equal, zero or negative turns resizing off for both,
  // even if the other would shrink.
  const struct {
    ZavoGifOptions options;
    bool resized;
  } cases[] = {{{159, 1, 0}, true},
               {{160, 60, 0}, false},
               {{80, 120, 0}, false},
               {{0, 60, 0}, false},
               {{80, -1, 0}, false}};
  for (const auto& [options, resized] : cases) {
    const Gif gif = to_gif(animation(2).build(), 0, options);
    EXPECT_EQ(gif.width, resized ? options.target_width : 160);
    EXPECT_EQ(gif.height, resized ? options.target_height : 120);
    // Without resizing the second frame keeps its own delay of 5. Resizing replaces it by an even
    // one of 4.
    EXPECT_EQ(gif.frames.at(1).delay, resized ? 4 : 5);
  }
}

TEST(GifConverter, ACutFileGivesItsWholeFramesInBothPasses) {
  const Bytes file = animation(4).build();
  for (const int mode : kModes) {
    // Five bytes less leave the fourth record incomplete. The result must equal that of a file
    // with three frames, so neither pass may count or sample the broken one.
    EXPECT_TRUE(gif_bytes(ByteView(file).first(file.size() - 5), mode) ==
                gif_bytes(animation(3).build(), mode));
  }
}

TEST(GifConverter, UsesTheContainersPaletteWhenGifCanHoldIt) {
  const auto with_palette = [](int bits, const Bytes& colors) {
    ZerfFile file = animation(2);
    file.palette_bits = bits;
    if (!colors.empty()) file.extensions.push_back({ZerfExtension::kPalette, colors});
    return file.build();
  };
  const Bytes plain = animation(2).build();
  for (const int mode : {0, 1}) {
    // Two bits stand for four colours. The first and the last have changed places in the GIF, and
    // the other two stay where they were.
    EXPECT_EQ(to_gif(with_palette(2, {0, 0, 9, 200, 0, 0, 0, 90, 0, 1, 0, 0}), mode).global_palette,
              (Bytes{1, 0, 0, 200, 0, 0, 0, 90, 0, 0, 0, 9}));
    // A palette of two colours is ignored, and the output is the same as without one.
    EXPECT_TRUE(gif_bytes(with_palette(1, Bytes(3 * 2)), mode) == gif_bytes(plain, mode));
    // 512 colours are more than the 256 a GIF palette can hold, which is an error rather than a
    // reason to ignore them.
    EXPECT_EQ(convert(with_palette(9, Bytes(3 * 512)), mode).code, ZAVO_ERR_OTHER);

    // Announced, but absent.
    EXPECT_TRUE(gif_bytes(with_palette(8, {}), mode) == gif_bytes(plain, ZAVO_GIF_PALETTE_PER_FRAME));
  }
}

// The leak checker watches the writer that is left open.
TEST(GifConverter, ReportsAFrameThatDoesNotDecode) {
  ZerfFile file = animation(3);
  // Two sound frames come before the damaged one, so the failure strikes in the middle of the
  // work.
  file.records[2].video.assign(16, 0xFF);
  for (const int mode : kModes) EXPECT_EQ(convert(file.build(), mode).code, ZAVO_ERR_INVALID_DATA);
}

}  // namespace
}  // namespace zavo::test
