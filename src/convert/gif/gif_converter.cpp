// The passes over the file, and the road of each frame to the octree or the encoder.
#include "convert/gif/gif_converter.h"

#include <algorithm>

#include "codec/error.h"
#include "codec/mem.h"
#include "convert/decoder_handle.h"
#include "convert/gif/frame_encoder.h"
#include "convert/gif/frame_filters.h"
#include "convert/gif/octree.h"

namespace zavo {
namespace {

// A container's palette of one or two entries is ignored.
constexpr int kMinContainerPaletteSize = 4;

constexpr int kSparseSamplingStep = 4;

enum class GifState {
  kNew,
  kContainerPalette,
  kCollecting,     // the first of two passes, which writes nothing
  kGlobalPalette,  // the second
  kPerFramePalettes,
};

struct GifContext {
  bool flatten;
  int palette_mode;
  ZavoGifOptions options;
  ZavoDecoder* decoder = nullptr;
  GifState state = GifState::kNew;

  FrameRecordHandle resize_frame = {};  // only when frames are resized
  int frames_per_ten = 0;               // 0 when none are dropped
  int frame_counter = 0;  // runs on into the second pass, which may so keep other frames than the first
  int uniform_delay = 0;  // of every frame, when frames are dropped or resized

  std::span<const Rgb> container_palette = {};
  MemPtr<Octree> octree = {};  // from the first sampled frame to the end of the first pass
  Palette file_map = {};       // the container's or the global palette
  FrameEncoder encoder;
};

void plan_dropping(GifContext& context, const ZavoFrame& first) {
  context.frames_per_ten = std::clamp(context.options.frames_per_ten, 0, kDropPeriod - 1);
  context.uniform_delay =
      context.frames_per_ten > 0 ? first.delay * kDropPeriod / context.frames_per_ten : first.delay;
}

bool plan_resizing(GifContext& context, const ZavoFrame& first) {
  const int width = context.options.target_width;
  const int height = context.options.target_height;
  if (width < 1 || height < 1 || width >= first.width || height >= first.height) return true;
  context.resize_frame.reset(ZavoFrame_new(width, height, ZAVO_FORMAT_RGBA));
  return context.resize_frame != nullptr;
}

bool plan_palette(GifContext& context) {
  int size = 0;
  const Rgb* colors = nullptr;
  if (query_option(context.decoder, ZAVO_OPTION_PALETTE_SIZE, &size) != ZAVO_OK) return false;
  if (query_option(context.decoder, ZAVO_OPTION_PALETTE, &colors) != ZAVO_OK) return false;

  if (size < kMinContainerPaletteSize) {
    const bool global = context.palette_mode > ZAVO_GIF_PALETTE_PER_FRAME;
    context.state = global ? GifState::kCollecting : GifState::kPerFramePalettes;
  } else if (colors) {
    context.state = GifState::kContainerPalette;
    context.container_palette = {colors, static_cast<size_t>(size)};
  } else {
    context.state = GifState::kPerFramePalettes;  // the header announced a palette that never came
  }
  return true;
}

// Returns the frame to go on with, or null for one that is dropped.
ZavoFrame* filter_frame(GifContext& context, ZavoFrame* frame) {
  const bool dropping = context.frames_per_ten > 0;
  if (dropping && gif_enc_drops_frame(context.frames_per_ten, context.frame_counter++)) return nullptr;
  if (context.resize_frame) {
    gif_enc_resize_bilinear(*frame, *context.resize_frame);
    frame = context.resize_frame.get();
  }
  if (dropping || context.resize_frame) frame->delay = context.uniform_delay;
  if (context.flatten) gif_enc_flatten_on_white(*frame);
  return frame;
}

bool sample_frame(GifContext& context, const ZavoFrame& frame) {
  if (!context.octree) {
    context.octree = mem_new<Octree>();
    if (!context.octree || !quant_octree_init(*context.octree)) return false;
  }
  const int step = context.palette_mode == ZAVO_GIF_PALETTE_GLOBAL_SAMPLED ? kSparseSamplingStep : 1;
  return quant_octree_add_frame(*context.octree, frame, step);
}

bool start_encoder(GifContext& context, const ZavoFrame& first) {
  if (context.state == GifState::kContainerPalette) {
    if (context.container_palette.size() > kMaxPaletteSize) return false;
    context.file_map.size = static_cast<int>(context.container_palette.size());
    std::ranges::copy(context.container_palette, context.file_map.colors.begin());
  }
  const Palette* fixed_palette = context.state == GifState::kPerFramePalettes ? nullptr : &context.file_map;
  int loop_count = 0;
  return query_option(context.decoder, ZAVO_OPTION_LOOP_COUNT, &loop_count) == ZAVO_OK &&
         context.encoder.start(first.width, first.height, fixed_palette, loop_count);
}

bool gif_enc_encode_frame(GifContext& context, ZavoFrame& frame) {
  return (context.encoder.has_started() || start_encoder(context, frame)) && context.encoder.encode(frame);
}

bool take_frame(GifContext& context, ZavoFrame& decoded) {
  if (context.state == GifState::kNew) {
    plan_dropping(context, decoded);
    if (!plan_resizing(context, decoded) || !plan_palette(context)) return false;
  }
  ZavoFrame* frame = filter_frame(context, &decoded);
  if (!frame) return true;
  return context.state == GifState::kCollecting ? sample_frame(context, *frame)
                                                : gif_enc_encode_frame(context, *frame);
}

int gif_enc_on_frame(void* user, ZavoFrame* frame) {
  return take_frame(*static_cast<GifContext*>(user), *frame) ? ZAVO_OK : ZAVO_ERR_FAILED;
}

// Sends every frame through the callback, and returns the decoder's code.
int run_pass(ZavoDecoder* decoder, std::span<const uint8_t> new_bytes) {
  int err = ZAVO_OK;
  zavo_dec_decode_buffer_4(decoder, new_bytes.data(), static_cast<int>(new_bytes.size()), 0, nullptr, &err);
  return err;
}

void gif_enc_build_global_palette(GifContext& context) {
  quant_octree_reduce_to_palette(*context.octree, context.file_map);
  context.file_map.pad_for_transparency();
  context.octree.reset();
}

bool run_second_pass(GifContext& context) {
  // With every frame dropped there are no colours to write the second pass's frames with.
  if (!context.octree) return false;
  gif_enc_build_global_palette(context);
  context.state = GifState::kGlobalPalette;

  // The decoder still holds the file.
  return zavo_dec_rewind_buffer_4(context.decoder) == ZAVO_OK && run_pass(context.decoder, {}) == ZAVO_OK;
}

}  // namespace

int convert_to_gif(std::span<const uint8_t> file, OutputBuffer& out, bool flatten, int palette_mode,
                   const ZavoGifOptions* options) {
  GifContext context = {
      .flatten = flatten,
      .palette_mode = palette_mode,
      .options = options ? *options : ZavoGifOptions{},
      .encoder = FrameEncoder(out),
  };
  int err = ZAVO_OK;
  const DecoderHandle decoder(zavo_dec_init_4(ZAVO_FORMAT_RGBA, gif_enc_on_frame, &context, &err));
  if (!decoder) return ZAVO_ERR_FAILED;
  ZAVO_TRY(err);
  context.decoder = decoder.get();

  ZAVO_TRY(run_pass(context.decoder, file));
  if (context.state == GifState::kCollecting && !run_second_pass(context)) return ZAVO_ERR_FAILED;
  return context.encoder.gif_enc_finish() ? ZAVO_OK : ZAVO_ERR_FAILED;
}

}  // namespace zavo
