#include "convert/png_writer.h"

#include <png.h>

#include "codec/mem.h"

namespace zavo {

bool png_out_encode_frame(const ZavoFrame& frame, OutputBuffer& out) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = frame.width;
  image.height = frame.height;
  image.format = PNG_FORMAT_RGBA;

  // Asking libpng for the size would compress the frame twice. Room for the worst case costs only the pages
  // that get written, and up to ZAVO_MAX_PIXELS it is far within 32 bits.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  const MemArray<uint8_t> room = mem_alloc_array<uint8_t>(size);
  return room &&
         png_image_write_to_memory(&image, room.get(), &size, /*convert_to_8_bit=*/0, frame.plane[0],
                                   frame.stride[0], /*colormap=*/nullptr) &&
         out.append(room.get(), size);
}

}  // namespace zavo
