// The one door to the H.265 decoder: Annex-B bytes in, one picture out. Successive payloads form one
// stream, and a failed call leaves the decoder usable.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codec/context.h"

namespace zavo {

struct StreamDecoder {
  const CodecRecord* codec;
  ContextHandle context;
  CodedPacket packet;
  FrameHandle picture;  // a view of the picture that the last call brought out; empty if it brought none
  size_t consumed;      // how much of the last call's data the codec took, failed or not
};

// Written to `err`.
enum StreamError : int {
  kStreamOk = 0,
  kStreamNoMemory = -1,
  kStreamInvalidData = -2,
  kStreamFailed = -3,
  kStreamNoPicture = -4,  // the input ended first; an empty payload may still drain one
  kStreamBadOutput = -5,  // no output buffer, or a picture of another size
};

// Rows are packed. A monochrome picture has neutral chroma.
enum class Conversion {
  kPlanar = 0,  // Y, then U and V at half the width and height
  kRgba = 1,
  kBgra = 2,
  kLuma = 3,  // Y alone
};

enum StreamOption : int {
  kStreamOptionSliceQp = 0,
  kStreamOptionQuality = 1,  // the JPEG quality that matches the last slice's QP
};

[[nodiscard]] StreamDecoder* stream_decoder_create(int thread_count, int thread_type, int syntax_mode,
                                                   int* err);
[[nodiscard]] StreamDecoder* stream_decoder_create_default(int thread_count, int thread_type, int* err);
void stream_decoder_destroy(StreamDecoder* sd);

struct StreamDecoderDestroy {
  void operator()(StreamDecoder* sd) const { stream_decoder_destroy(sd); }
};
using StreamDecoderHandle = std::unique_ptr<StreamDecoder, StreamDecoderDestroy>;

// Decodes up to the first picture that comes out, and converts it into `out`. An empty payload drains a
// picture that waits for output. The data may start one picture at most: with a second, neither picture is
// sent and the call fails with kStreamInvalidData. After a failure, the data behind `consumed` is what the
// codec has not seen. Returns 0, or a negative value with the reason in *err.
[[nodiscard]] int stream_decoder_decode_to_buffer(StreamDecoder* sd, std::span<const uint8_t> data,
                                                  uint8_t* out, int expect_w, int expect_h,
                                                  Conversion conversion, int* err);

// Converts the picture of the last call, which must have succeeded, once more.
void stream_decoder_convert(const StreamDecoder* sd, uint8_t* out, Conversion conversion);
void stream_decoder_copy_planar(const StreamDecoder* sd, uint8_t* out);

// Decodes a ZOLK picture, header included. The planes, whose size is that of sd->picture, stay valid until
// the next call.
[[nodiscard]] int stream_decoder_decode_single(StreamDecoder* sd, std::span<const uint8_t> data,
                                               const uint8_t* planes[3], int strides[3], int* err);

// Forgets every picture, so that the stream can be decoded again from its start.
void stream_decoder_flush(StreamDecoder* sd);

// Writes one int. Returns 0 or -1.
[[nodiscard]] int stream_decoder_get_option(const StreamDecoder* sd, int option, int* out, unsigned size);

// The index of the first three- or four-byte start code at or after `from`, or -1.
int stream_decoder_find_start_code(std::span<const uint8_t> data, int from);

[[nodiscard]] bool stream_decoder_parse_tag_header(std::span<const uint8_t> data, int* width, int* height);
bool stream_decoder_has_hevc_tag(std::span<const uint8_t> data);

}  // namespace zavo
