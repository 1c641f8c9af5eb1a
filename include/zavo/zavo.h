/* zavo: decodes ZERF and ZOLK pictures into frames, JPEG, PNG, animated PNG and GIF.
 *
 * Every input and output is a block of memory. All work happens in the calling thread. Different decoder
 * objects and converters may run on different threads at once; one decoder object serves one caller at
 * a time. The library never keeps a pointer to a caller's input beyond the call.
 *
 * A decode loop:
 *
 *   int err;
 *   ZavoDecoder* dec = zavo_dec_init_4(ZAVO_FORMAT_RGBA, NULL, NULL, &err);
 *   if (err == ZAVO_OK) zavo_dec_decode_buffer_4(dec, file, size, ZAVO_FLAG_PARSE_ONLY, NULL, &err);
 *   while (err == ZAVO_OK) {
 *     ZavoFrame* frame;
 *     if (zavo_dec_decode_buffer_4(dec, NULL, 0, ZAVO_FLAG_ONE_FRAME, &frame, &err) != 0 || !frame) break;
 *     show(frame);
 *   }
 *   zavo_dec_uninit_4(dec);
 */
#ifndef ZAVO_ZAVO_H
#define ZAVO_ZAVO_H

#include <stdint.h>

#if defined(_WIN32) && defined(ZAVO_BUILDING_LIBRARY)
#define ZAVO_API __declspec(dllexport)
#elif defined(__GNUC__) && !defined(_WIN32)
#define ZAVO_API __attribute__((visibility("default")))
#else
#define ZAVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes ------------------------------------------------------------------------------------------ */

enum {
  ZAVO_OK = 0,
  ZAVO_ERR_FAILED = -1,             /* a conversion failed, or see *err where there is one */
  ZAVO_ERR_NO_MEMORY = -201,        /* also a null decoder, and an odd size in ZAVO_FORMAT_YUV420 */
  ZAVO_ERR_INVALID_DATA = -202,     /* also a refused query, and an odd size in ZAVO_FORMAT_BGRA */
  ZAVO_ERR_BAD_ARGUMENT = -203,     /* a null decoder given to zavo_dec_rewind_buffer_4 */
  ZAVO_ERR_NEED_MORE_DATA = -204,   /* the bytes that hold the answer have not been supplied */
  ZAVO_ERR_UNSUPPORTED_TYPE = -205, /* not a conversion type that the call offers */
  ZAVO_ERR_BUFFER_TOO_SMALL = -206, /* *io_len now holds the size that is needed */
  ZAVO_ERR_FRAME_COUNT = -214,      /* the file holds fewer frames than its header announces */
  ZAVO_ERR_OTHER = -300,            /* incomplete header, malformed record, callback's refusal, ... */

  /* The parser tells malformed records apart; every export reports these as ZAVO_ERR_OTHER. */
  ZAVO_ERR_FRAME_TYPE = -208,
  ZAVO_ERR_FRAME_VERSION = -209,
  ZAVO_ERR_EXTENSION_VERSION = -210,
  ZAVO_ERR_FRAME_PREFIX = -211,
  ZAVO_ERR_PALETTE_LENGTH = -212,
  ZAVO_ERR_TILE_GRID = -213,
  ZAVO_ERR_VALUE_LENGTH = -216,
  ZAVO_ERR_QUALITY_HINT_LENGTH = -217
};

/* The constant 3176824. */
ZAVO_API int zavo_dec_get_version_4(void);

/* ---- Frames ----------------------------------------------------------------------------------------- */

enum {
  ZAVO_FORMAT_YUV420 = 0,   /* planes Y, U, V; even sizes only; no alpha */
  ZAVO_FORMAT_24_BIT_1 = 1, /* three bytes a pixel: ZavoFrame_new makes these, no decoder fills them */
  ZAVO_FORMAT_24_BIT_2 = 2,
  ZAVO_FORMAT_RGBA = 3, /* bytes R, G, B, A; the only format with odd sizes and colour correction */
  ZAVO_FORMAT_BGRA = 4  /* bytes B, G, R, A; even sizes only */
};

enum { ZAVO_MAX_PIXELS = 67108864 };

typedef struct ZavoFrame {
  uint8_t* plane[4]; /* plane[0] owns the one pixel block; unused planes are null */
  int32_t stride[4]; /* bytes from row to row; 0 for unused planes */
  int32_t width;
  int32_t height;
  int32_t format;   /* ZAVO_FORMAT_... */
  int32_t delay;    /* display time in milliseconds */
  int32_t disposal; /* as stored in the file, 0 to 255 */
} ZavoFrame;

/* Makes a frame with uninitialised pixels, which the caller owns and ends with ZavoFrame_delete.
 * Null for a negative size, more than ZAVO_MAX_PIXELS, an unknown format, an odd size in
 * ZAVO_FORMAT_YUV420, or when memory runs out. */
ZAVO_API ZavoFrame* ZavoFrame_new(int width, int height, unsigned format);

/* Only for frames from ZavoFrame_new, never for one that a decoder handed out. Null is ignored. */
ZAVO_API void ZavoFrame_delete(ZavoFrame* frame);

/* ---- Looking at a file ------------------------------------------------------------------------------ */

enum {
  ZAVO_ALPHA_MASK = 1,  /* a pixel is opaque, or all four of its bytes are 0 */
  ZAVO_ALPHA_STREAM = 2 /* graded alpha, not premultiplied */
};

/* A field behind a has_... flag that is 0 is left as the caller had it. */
typedef struct ZerfInfo {
  int32_t width;
  int32_t height;
  int32_t frame_count;
  int32_t has_alpha;
  int32_t alpha_kind; /* ZAVO_ALPHA_...; frames of any other kind are opaque */
  int32_t single_image;
  int32_t has_fixed_delay;
  int32_t fixed_delay_ms;
  int32_t loop_count;
  int32_t has_fixed_disposal;
  int32_t fixed_disposal;
} ZerfInfo;

/* ZAVO_OK when the data begins as a ZERF file does, ZAVO_ERR_NEED_MORE_DATA below 4 bytes, otherwise
 * ZAVO_ERR_INVALID_DATA. */
ZAVO_API int zavo_dec_isZERF_4(const uint8_t* data, int len);

/* Reads the header of a file of version 0, 1 or 2. ZAVO_ERR_NEED_MORE_DATA below 40 bytes or the header's
 * length, ZAVO_ERR_INVALID_DATA for anything else. With a null info it is zavo_dec_isZERF_4. */
ZAVO_API int zavo_dec_getZERFInfo_4(const uint8_t* data, int len, ZerfInfo* info);

/* ---- The decoder object ------------------------------------------------------------------------------
 *
 * One object decodes one ZERF file. It owns the frames that it hands out: each is overwritten by the
 * next and freed by zavo_dec_uninit_4. The host may write to their pixels and fields.
 *
 * Running out of memory and a picture that does not decode are recorded for good: every later decode or
 * option call still does its work, but fails with the first such code. A failed allocation loses no frame
 * of the bytes held: a host that calls on gets every later frame once and in order, the one that failed
 * included, though each call reports the code. A call keeps the bytes that it brings unless there is no
 * memory for them, or they would take the bytes held past 2,147,483,615. Then it fails, and no later call
 * appends any, the lost piece given again included, so that the bytes held stay the start of the file: the
 * frame records that arrived whole before still come out, and each such call fails with the same code. To
 * read the rest, give the whole file to a new object, which hands out the earlier frames again. An `err` may
 * be null, except in zavo_dec_get_option_4. */

typedef struct ZavoDecoder ZavoDecoder;

/* Called for each frame in file order, from inside zavo_dec_decode_buffer_4. It may call ZavoFrame_new
 * and zavo_dec_get_option_4, and must not free the object. A nonzero result fails that call with
 * ZAVO_ERR_OTHER, and the next call delivers the same frame again. */
typedef int (*ZavoFrameCallback)(void* user, ZavoFrame* frame);

/* The callback may be null. Whatever *err says, an object that is returned must be given to
 * zavo_dec_uninit_4; null is returned only when memory runs out. */
ZAVO_API ZavoDecoder* zavo_dec_init_4(int out_format, ZavoFrameCallback callback, void* user, int* err);

/* Frees the object and its frames. 0, or -1 for a null object. */
ZAVO_API int zavo_dec_uninit_4(ZavoDecoder* dec);

enum {
  ZAVO_FLAG_PARSE_ONLY = 1, /* take the bytes and parse them, but decode nothing */
  ZAVO_FLAG_ONE_FRAME = 2   /* decode at most one frame; has no effect in a single-image file */
};

/* Appends a copy of the next `len` bytes of the file (any number, also none; none once a piece could not
 * be kept) and decodes the frames that are complete. Frames go to the callback; without one, *out is the last
 * frame decoded. *out is null otherwise, and `out` itself may be null. A frame record holds one picture: one
 * that starts a second does not decode (ZAVO_ERR_INVALID_DATA), and the frames before it are delivered.
 *
 * Returns 0, or -1 with the code in *err. Until the header has arrived (in versions 0 and 1, the palette
 * too) the code is ZAVO_ERR_OTHER: keep feeding. Once a malformed frame record has arrived, every call fails
 * with ZAVO_ERR_OTHER, but the frames before it are still decoded, as if the file ended there. */
ZAVO_API int zavo_dec_decode_buffer_4(ZavoDecoder* dec, const void* data, int len, int flags, ZavoFrame** out,
                                      int* err);

/* The next frame decoded is the first again; from inside the callback, this also ends the decoding call.
 * ZAVO_OK, or ZAVO_ERR_BAD_ARGUMENT for a null object. */
ZAVO_API int zavo_dec_rewind_buffer_4(ZavoDecoder* dec);

/* Each answer is one int32_t, except the palette's. */
enum {
  ZAVO_OPTION_LOOP_COUNT = 0,  /* 0 in a single-image file */
  ZAVO_OPTION_ALPHA_KIND = 1,  /* -1 without alpha */
  ZAVO_OPTION_FRAME_COUNT = 2, /* 1 in a single-image file */
  ZAVO_OPTION_WIDTH = 3,
  ZAVO_OPTION_HEIGHT = 4,
  ZAVO_OPTION_PALETTE_SIZE = 5,  /* in colours; 0 without a palette */
  ZAVO_OPTION_PALETTE = 6,       /* a pointer to R, G, B triplets that the object owns, or null */
  ZAVO_OPTION_NEXT_FRAME = 7,    /* 0 in a single-image file */
  ZAVO_OPTION_FRAMES_PARSED = 8, /* at most 1 in a single-image file */
  ZAVO_OPTION_FRAME_DELAY = 9,   /* in milliseconds, of the frame whose index is *in */
  ZAVO_OPTION_JPEG_QUALITY = 11  /* once a frame was delivered; *in is a ZAVO_QUALITY_... mode */
};

/* Any mode that is none of these gives quality 80. */
enum {
  ZAVO_QUALITY_HIGHER = 0,     /* the higher of the stream's quality and the file's hint */
  ZAVO_QUALITY_STREAM = 1,     /* derived from the stream's quantiser; the default */
  ZAVO_QUALITY_LOWEST_CAP = 30 /* from here on, the mode is the quality unless the hint is lower */
};

/* Writes the answer to `out`, which has room for `out_size` bytes. Returns 0, or -1 with the code in *err:
 * ZAVO_ERR_NEED_MORE_DATA before the header or the frame asked about has arrived, ZAVO_ERR_INVALID_DATA
 * for a query that is refused. This call alone needs an `err`: without one it only returns -1. */
ZAVO_API int zavo_dec_get_option_4(ZavoDecoder* dec, int option, void* out, unsigned out_size, const int* in,
                                   unsigned in_size, int* err);

/* ---- Converters --------------------------------------------------------------------------------------
 *
 * Each takes a whole file. Blocks that they hand out are the caller's, to be released with the C
 * runtime's free (on Windows, that of msvcrt.dll). After a failure there is nothing to release. */

enum {
  ZAVO_PIC_JPEG = 0, /* the first frame, flattened on white */
  ZAVO_PIC_PNG = 1,  /* the first frame */
  ZAVO_PIC_APNG = 2,
  ZAVO_PIC_GIF = 3 /* a mask becomes transparency; graded alpha is flattened on white */
};

/* A palette that the file carries takes precedence over all three. */
enum {
  ZAVO_GIF_PALETTE_PER_FRAME = 0,
  ZAVO_GIF_PALETTE_GLOBAL_SAMPLED = 1, /* one palette, from every fourth opaque pixel */
  ZAVO_GIF_PALETTE_GLOBAL = 2          /* one palette, from every opaque pixel */
};

typedef struct ZavoGifOptions {
  int32_t target_width; /* frames are reduced when both are smaller than the picture; 0, 0 for never */
  int32_t target_height;
  int32_t frames_per_ten; /* how many of every ten frames to keep, 1 to 9; 0 keeps all */
} ZavoGifOptions;

typedef struct ZavoPicOptions {
  int32_t type;             /* ZAVO_PIC_... */
  int32_t gif_size_limit;   /* has no effect */
  int32_t mode;             /* ZAVO_QUALITY_... for JPEG, ZAVO_GIF_PALETTE_... for GIF */
  int32_t has_gif_options;  /* gif_options counts only when this is 1 ... */
  int32_t gif_options_size; /* ... and this is sizeof(ZavoGifOptions) */
  const ZavoGifOptions* gif_options;
} ZavoPicOptions;

/* Converts a ZERF file into one image in the caller's buffer, and returns a code. *io_len is the room in
 * out_buf on entry, and the image's size after ZAVO_OK or ZAVO_ERR_BUFFER_TOO_SMALL. To learn the size
 * (at the cost of a whole conversion), pass a null out_buf and no room. */
ZAVO_API int zavo_dec_zavo2pic_4(const uint8_t* data, int len, uint8_t* out_buf, int* io_len,
                                 ZavoPicOptions options);

/* Converts a ZERF file into one PNG a frame, and returns a code; `type` must be ZAVO_PIC_PNG. The caller
 * frees each of the *count images (*buffers)[i], then the arrays *buffers and *sizes. */
ZAVO_API int zavo_dec_zavo2picSeq_4(const uint8_t* data, int len, int* count, uint8_t*** buffers, int** sizes,
                                    int type);

/* Converts a ZOLK picture into a JPEG, which the caller frees. A quality outside 0 to 100 asks for the one
 * derived from the stream. Returns 0 or -1. */
ZAVO_API int zavo_dec_zolk2jpg_4(const uint8_t* data, int len, uint8_t** out_jpeg, int* out_size,
                                 int quality);

#ifdef __cplusplus
}
#endif

#endif /* ZAVO_ZAVO_H */
