// The three converter exports: they check the host's arguments and pick the converter.
#include <cstring>
#include <span>

#include "codec/error.h"
#include "convert/gif/gif_converter.h"
#include "convert/jpeg_converter.h"
#include "convert/output_buffer.h"
#include "convert/png_converter.h"
#include "zavo/zavo.h"

namespace zavo {
namespace {

// Refused without a look at the data; any other unknown type only once the header has proved sound.
constexpr int kReservedPicType = 4;

// What zavo_dec_getZERFInfo_4 wants to see before it reads a header.
constexpr int kMinFileSize = 40;

std::span<const uint8_t> as_file(const uint8_t* data, int len) { return {data, static_cast<size_t>(len)}; }

const ZavoGifOptions* gif_options_of(const ZavoPicOptions& options) {
  const bool given = options.has_gif_options == 1 && options.gif_options_size == sizeof(ZavoGifOptions);
  return given ? options.gif_options : nullptr;
}

// GIF's transparency is all or nothing, which suits only a mask.
bool gif_needs_flattening(const ZerfInfo& info) {
  return info.has_alpha && info.alpha_kind != ZAVO_ALPHA_MASK;
}

int convert_to_picture(const uint8_t* data, int len, OutputBuffer& out, const ZavoPicOptions& options) {
  if (options.type == kReservedPicType) return ZAVO_ERR_UNSUPPORTED_TYPE;
  if (!data) return len < kMinFileSize ? ZAVO_ERR_NEED_MORE_DATA : ZAVO_ERR_FAILED;

  ZerfInfo info = {};
  ZAVO_TRY(zavo_dec_getZERFInfo_4(data, len, &info));

  const auto file = as_file(data, len);
  switch (options.type) {
    case ZAVO_PIC_JPEG: return convert_to_jpeg(file, out, options.mode);
    case ZAVO_PIC_PNG: return convert_to_apng(file, out, /*one_frame=*/true);
    case ZAVO_PIC_APNG: return convert_to_apng(file, out, /*one_frame=*/false);
    case ZAVO_PIC_GIF:
      return convert_to_gif(file, out, gif_needs_flattening(info), options.mode, gif_options_of(options));
    default: return ZAVO_ERR_UNSUPPORTED_TYPE;
  }
}

}  // namespace
}  // namespace zavo

int zavo_dec_zavo2pic_4(const uint8_t* data, int len, uint8_t* out_buf, int* io_len, ZavoPicOptions options) {
  if (!io_len) return ZAVO_ERR_FAILED;
  zavo::OutputBuffer image;
  ZAVO_TRY(zavo::convert_to_picture(data, len, image, options));

  const int size = static_cast<int>(image.size());
  const bool fits = size <= *io_len;
  if (fits) {
    if (!out_buf) return ZAVO_ERR_FAILED;
    std::memcpy(out_buf, image.data(), image.size());
  }
  *io_len = size;
  return fits ? ZAVO_OK : ZAVO_ERR_BUFFER_TOO_SMALL;
}

int zavo_dec_zavo2picSeq_4(const uint8_t* data, int len, int* count, uint8_t*** buffers, int** sizes,
                           int type) {
  if (type != ZAVO_PIC_PNG) return ZAVO_ERR_UNSUPPORTED_TYPE;
  if (!data || len < 0 || !count || !buffers || !sizes) return ZAVO_ERR_FAILED;
  return zavo::convert_to_png_sequence(zavo::as_file(data, len), count, buffers, sizes);
}

int zavo_dec_zolk2jpg_4(const uint8_t* data, int len, uint8_t** out_jpeg, int* out_size, int quality) {
  if (!data || len <= 0 || !out_jpeg || !out_size) return ZAVO_ERR_FAILED;
  return zavo::convert_zolk_to_jpeg(zavo::as_file(data, len), out_jpeg, out_size, quality);
}
