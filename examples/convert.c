/* Converts a ZERF file or a ZOLK picture into the format that the output's name asks for. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zavo/zavo.h>

/* A failed ZOLK conversion gives only -1, which lands in the default text. */
static const char* describe(int code) {
  switch (code) {
    case ZAVO_ERR_NO_MEMORY: return "out of memory, or too large a picture";
    case ZAVO_ERR_INVALID_DATA: return "not a ZERF file, or a damaged picture";
    case ZAVO_ERR_NEED_MORE_DATA: return "too short for a ZERF header";
    case ZAVO_ERR_FRAME_COUNT: return "the file is cut short";
    case ZAVO_ERR_OTHER: return "the file is malformed";
    default: return "the conversion failed";
  }
}

/* A ZAVO_PIC_... type, or -1. */
static int type_of(const char* name) {
  /* Takes the last dot of the whole path, and the comparisons below are case-sensitive: "a.b/out"
     yields ".b/out" and "x.JPG" yields ".JPG", both refused. */
  const char* ending = strrchr(name, '.');
  if (!ending) return -1;
  if (!strcmp(ending, ".jpg") || !strcmp(ending, ".jpeg")) return ZAVO_PIC_JPEG;
  if (!strcmp(ending, ".png")) return ZAVO_PIC_PNG;
  if (!strcmp(ending, ".apng")) return ZAVO_PIC_APNG;
  if (!strcmp(ending, ".gif")) return ZAVO_PIC_GIF;
  return -1;
}

static uint8_t* read_file(const char* name, int* size) {
  FILE* file = fopen(name, "rb");
  if (!file) return NULL;
  const long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
  /* The extra byte keeps malloc from being asked for 0 bytes, which may return null and make an
     empty file look unreadable. The bound below INT_MAX lets the length fit the library's int. */
  uint8_t* data =
      length >= 0 && length < INT_MAX && fseek(file, 0, SEEK_SET) == 0 ? malloc(length + 1) : NULL;
  if (data) *size = (int)fread(data, 1, length, file);
  fclose(file);
  return data;
}

static int write_file(const char* name, const uint8_t* data, int size) {
  FILE* file = fopen(name, "wb");
  if (!file) return 0;
  const int complete = fwrite(data, 1, size, file) == (size_t)size;
  /* fclose comes first so that the file is closed even after a short write; its result counts
     because buffered bytes may fail only then. */
  return fclose(file) == 0 && complete;
}

static int convert(const uint8_t* file, int file_size, int type, uint8_t** image, int* size) {
  /* Only a JPEG can be made from a ZOLK picture; for other types such a file goes on to the ZERF
     converter, which rejects it. */
  if (type == ZAVO_PIC_JPEG && zavo_dec_isZERF_4(file, file_size) != ZAVO_OK) {
    return zavo_dec_zolk2jpg_4(file, file_size, image, size, /*quality=*/-1);
  }
  const int mode = type == ZAVO_PIC_GIF ? ZAVO_GIF_PALETTE_PER_FRAME : ZAVO_QUALITY_HIGHER;
  /* Members that are not named become zero, so the GIF options are off. */
  const ZavoPicOptions options = {.type = type, .mode = mode};

  *size = 0; /* A call without room learns the size. */
  const int code = zavo_dec_zavo2pic_4(file, file_size, NULL, size, options);
  if (code != ZAVO_ERR_BUFFER_TOO_SMALL) return code;
  *image = malloc(*size);
  /* This repeats the whole conversion, with *size now giving the room. If it fails, the block
     stays in *image for main to free. */
  return *image ? zavo_dec_zavo2pic_4(file, file_size, *image, size, options) : ZAVO_ERR_NO_MEMORY;
}

int main(int argc, char** argv) {
  const int type = argc == 3 ? type_of(argv[2]) : -1;
  if (type < 0) {
    fputs("usage: zavo_convert IN OUT\nOUT ends in .jpg, .png, .apng or .gif; for a ZOLK picture, in .jpg.\n",
          stderr);
    return 2;
  }

  int file_size = 0;
  uint8_t* file = read_file(argv[1], &file_size);
  if (!file) {
    fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }

  uint8_t* image = NULL;
  int image_size = 0;
  const int code = convert(file, file_size, type, &image, &image_size);
  /* The output is opened only after a successful conversion, so a failed one leaves an existing
     file untouched. */
  const int done = code == ZAVO_OK && write_file(argv[2], image, image_size);
  if (code != ZAVO_OK) {
    fprintf(stderr, "%s: %s (%d)\n", argv[1], describe(code), code);
  } else if (!done) {
    fprintf(stderr, "%s: cannot be written\n", argv[2]);
  }
  free(image);
  free(file);
  return done ? 0 : 1;
}
