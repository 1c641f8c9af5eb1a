/*
 * Decodes PNG and JPEG output into packed rows, so tests can compare pixels rather than compressed
 * bytes. Both readers also report warnings from the library as test failures. through_jpeg
 * compresses an image and reads it back with read_jpeg, which gives the pixels to expect from a
 * JPEG conversion.
 */
#include "convert/image_readers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <jpeglib.h>
#include <png.h>

#include "support/host.h"

namespace zavo::test {

std::ostream& operator<<(std::ostream& out, const Image& image) {
  return out << image.width << " x " << image.height << ", " << frame_digest(image.pixels);
}

Image read_png(ByteView png, Channels channels) {
  png_image reader = {};
  reader.version = PNG_IMAGE_VERSION;
  Image image;
  if (png_image_begin_read_from_memory(&reader, png.data(), png.size())) {
    // Has to be set before the size is computed, as PNG_IMAGE_SIZE depends on the format.
    reader.format = channels == Channels::kRgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    image = {static_cast<int>(reader.width), static_cast<int>(reader.height), Bytes(PNG_IMAGE_SIZE(reader))};
    png_image_finish_read(&reader, nullptr, image.pixels.data(), 0, nullptr);
  }
  // Also reached when the header cannot be read. The image then stays empty and the message tells
  // why.
  EXPECT_EQ(reader.warning_or_error, 0u) << reader.message;
  return image;
}

Image read_jpeg(ByteView jpeg) {
  jpeg_error_mgr errors;
  jpeg_decompress_struct reader;
  // The standard handler exits the process on a fatal error, so a broken JPEG ends the whole test
  // run.
  reader.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&reader);
  jpeg_mem_src(&reader, jpeg.data(), jpeg.size());
  jpeg_read_header(&reader, TRUE);
  jpeg_start_decompress(&reader);
  Image image = {static_cast<int>(reader.output_width), static_cast<int>(reader.output_height)};
  // Three bytes per pixel, so this expects a colour JPEG.
  image.pixels.resize(3 * image.width * image.height);
  for (int y = 0; y < image.height; ++y) {
    JSAMPROW row = &image.pixels[3 * y * image.width];
    jpeg_read_scanlines(&reader, &row, 1);
  }
  jpeg_finish_decompress(&reader);
  EXPECT_EQ(errors.num_warnings, 0);
  // Nothing may follow the end of the image. The source belongs to the reader, so this has to come
  // before the destroy call.
  EXPECT_EQ(reader.src->bytes_in_buffer, 0u);
  jpeg_destroy_decompress(&reader);
  return image;
}

Image through_jpeg(const Image& image, int quality) {
  // Null makes libjpeg allocate the buffer itself. The pointer and size are final only after
  // jpeg_finish_compress, and the buffer is ours to free.
  uint8_t* jpeg = nullptr;
  unsigned long size = 0;
  jpeg_error_mgr errors;
  jpeg_compress_struct writer;
  writer.err = jpeg_std_error(&errors);
  jpeg_create_compress(&writer);
  jpeg_mem_dest(&writer, &jpeg, &size);
  writer.image_width = image.width;
  writer.image_height = image.height;
  writer.input_components = 3;
  writer.in_color_space = JCS_RGB;
  jpeg_set_defaults(&writer);
  jpeg_set_quality(&writer, quality, TRUE);
  jpeg_start_compress(&writer, TRUE);
  for (int y = 0; y < image.height; ++y) {
    // libjpeg takes rows without const but only reads them here.
    auto* row = const_cast<uint8_t*>(&image.pixels[3 * y * image.width]);
    jpeg_write_scanlines(&writer, &row, 1);
  }
  jpeg_finish_compress(&writer);
  jpeg_destroy_compress(&writer);
  Image result = read_jpeg({jpeg, size});
  std::free(jpeg);
  return result;
}

}  // namespace zavo::test
