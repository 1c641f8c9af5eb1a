#include "codec/stream_decoder.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codec/int_math.h"
#include "codec/mem.h"

namespace zavo {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr size_t kTagHeaderSize = 8;
constexpr uint8_t kNeutralChroma = 128;

constexpr uint8_t kQualityBySliceQp[52] = {
    100, 100, 100, 99, 98, 98, 97, 96, 94, 94, 94, 93, 93, 92, 92, 91, 90, 90, 89, 87, 86, 84, 82, 79, 75, 70,
    64,  58,  51,  44, 38, 33, 29, 25, 22, 20, 18, 16, 14, 13, 12, 10, 10, 9,  8,  7,  7,  6,  6,  5,  5,  5};

// Results of the decoding calls; the reason goes to *err.
constexpr int kResultFailed = -1;
constexpr int kResultNoTag = -2;
constexpr int kResultNullBuffer = -3;

int fail(int* err, StreamError reason, int result = kResultFailed) {
  *err = reason;
  return result;
}

bool has_tag(Bytes data, const char* tag) {
  return data.size() >= kTagHeaderSize && std::memcmp(data.data(), tag, 4) == 0;
}

// What lies before the first start code is never sent.
Bytes from_first_start_code(Bytes data) {
  return data.subspan(std::max(stream_decoder_find_start_code(data, 0), 0));
}

// The unit that `data` starts with, start code included.
Bytes first_unit(Bytes data) {
  const int next = stream_decoder_find_start_code(data, 2);
  return next < 0 ? data : data.first(next);
}

enum class UnitKind { kFirstSegment, kLaterSegment, kSequenceEnd, kOther };

// The types of slice segments (Table 7-1); the reserved ones are ignored, as 7.4.2.2 asks.
constexpr bool is_slice_segment(int type) {
  constexpr int kLastLeadingType = 9, kFirstIrapType = 16, kCraType = 21;
  return type <= kLastLeadingType || (type >= kFirstIrapType && type <= kCraType);
}

// Looks at the NAL unit header (7.3.1.2) and first_slice_segment_in_pic_flag, where no escape can lie.
UnitKind kind_of(Bytes unit) {
  constexpr int kEndOfSequence = 36;
  constexpr int kEndOfBitstream = 37;
  const Bytes nal(std::ranges::find(unit, 1), unit.end());  // from the start code's last byte
  if (nal.size() < 3) return UnitKind::kOther;
  const int forbidden_bit_and_type = nal[1] >> 1;
  const int layer_id = (nal[1] & 1) << 5 | nal[2] >> 3;
  if (layer_id != 0) return UnitKind::kOther;
  if (forbidden_bit_and_type == kEndOfSequence || forbidden_bit_and_type == kEndOfBitstream) {
    return UnitKind::kSequenceEnd;
  }
  if (!is_slice_segment(forbidden_bit_and_type) || nal.size() < 4) return UnitKind::kOther;
  return nal[3] & 0x80 ? UnitKind::kFirstSegment : UnitKind::kLaterSegment;
}

// One unit; or, since the codec must see a picture whole, everything up to its last slice segment. An end of
// sequence or bitstream behind it comes along: the picture may come out at once, and nothing after it is
// sent. `second_picture` tells whether another picture starts behind the picture.
Bytes first_packet(Bytes data, bool& second_picture) {
  size_t size = first_unit(data).size();
  if (kind_of(data.first(size)) != UnitKind::kFirstSegment) return data.first(size);
  for (size_t at = size; at < data.size();) {
    const Bytes unit = first_unit(data.subspan(at));
    const UnitKind kind = kind_of(unit);
    second_picture = kind == UnitKind::kFirstSegment;
    if (second_picture) break;
    at += unit.size();
    if (kind != UnitKind::kOther) size = at;
  }
  return data.first(size);
}

// Sends packets until a picture comes out. Empty data is sent as one empty packet. A packet that fails is
// not consumed: the codec keeps nothing of it.
StreamError decode_next_picture(StreamDecoder& sd, Bytes data, bool one_picture) {
  Bytes rest = from_first_start_code(data);
  sd.consumed = data.size() - rest.size();
  do {
    bool second_picture = false;
    const Bytes packet = first_packet(rest, second_picture);
    // A frame record holds one picture. Were a second decoded with it, it would come out in place of the
    // next record's, and every later frame one place late.
    if (second_picture && one_picture) return kStreamInvalidData;
    rest = rest.subspan(packet.size());
    sd.packet.data = packet.data();
    sd.packet.size = static_cast<int32_t>(packet.size());
    int got = 0;
    const int result = codec_decode_packet(sd.context.get(), sd.picture.get(), &got, &sd.packet);
    if (result == kErrInvalidData) return kStreamInvalidData;
    if (result < 0) return result == kErrNoMemory ? kStreamNoMemory : kStreamFailed;
    sd.consumed += packet.size();
    if (got) return kStreamOk;
  } while (!rest.empty());
  return kStreamNoPicture;
}

// A monochrome picture has chroma planes, but the codec leaves in them what the pool had.
void neutralise_chroma(const VideoFrame& picture) {
  if (picture.format != kPixFmtYuv400p) return;
  for (int c = 1; c < 3; ++c) {
    libyuv::SetPlane(picture.plane[c], picture.stride[c], (picture.width + 1) / 2, (picture.height + 1) / 2,
                     kNeutralChroma);
  }
}

// Returns the end of what it wrote.
uint8_t* copy_plane(const VideoFrame& picture, int c, uint8_t* out) {
  const ptrdiff_t width = c == 0 ? picture.width : picture.width / 2;
  const ptrdiff_t height = c == 0 ? picture.height : picture.height / 2;
  for (ptrdiff_t y = 0; y < height; ++y) {
    out = std::copy_n(picture.plane[c] + y * picture.stride[c], width, out);
  }
  return out;
}

}  // namespace

StreamDecoder* stream_decoder_create(int thread_count, int thread_type, int syntax_mode, int* err) {
  *err = kStreamNoMemory;
  auto sd = mem_new<StreamDecoder>();
  if (!sd) return nullptr;
  packet_init(&sd->packet);
  sd->codec = &hevc_codec_record;
  sd->context.reset(codec_context_alloc(sd->codec));
  if (!sd->context) return nullptr;
  sd->context->thread_count = thread_count;
  sd->context->thread_type = thread_type;
  sd->context->syntax_mode = syntax_mode;
  if (const int result = codec_open(sd->context.get(), sd->codec); result < 0) {
    if (result != kErrNoMemory) *err = kStreamFailed;
    return nullptr;
  }
  sd->picture.reset(frame_alloc());
  if (!sd->picture) return nullptr;
  *err = kStreamOk;
  return sd.release();
}

StreamDecoder* stream_decoder_create_default(int thread_count, int thread_type, int* err) {
  return stream_decoder_create(thread_count, thread_type, kSyntaxAnnexB, err);
}

void stream_decoder_destroy(StreamDecoder* sd) { const MemPtr<StreamDecoder> owner(sd); }

int stream_decoder_find_start_code(Bytes data, int from) {
  const int end = static_cast<int>(data.size()) - 3;
  for (int i = from; i < end; ++i) {
    const auto* zero = static_cast<const uint8_t*>(std::memchr(&data[i], 0, end - i));
    if (!zero) break;
    i = static_cast<int>(zero - data.data());
    if (zero[1] == 0 && (zero[2] == 1 || (zero[2] == 0 && zero[3] == 1))) return i;
  }
  return -1;
}

int stream_decoder_decode_to_buffer(StreamDecoder* sd, Bytes data, uint8_t* out, int expect_w, int expect_h,
                                    Conversion conversion, int* err) {
  sd->consumed = 0;
  if (!out) return fail(err, kStreamBadOutput, kResultNullBuffer);
  *err = decode_next_picture(*sd, data, true);
  if (*err != kStreamOk) return kResultFailed;
  // The picture's own size counts: the context may already have that of the next sequence.
  if (sd->picture->width != expect_w || sd->picture->height != expect_h) return fail(err, kStreamBadOutput);
  stream_decoder_convert(sd, out, conversion);
  return 0;
}

void stream_decoder_copy_planar(const StreamDecoder* sd, uint8_t* out) {
  neutralise_chroma(*sd->picture);
  for (int c = 0; c < 3; ++c) out = copy_plane(*sd->picture, c, out);
}

void stream_decoder_convert(const StreamDecoder* sd, uint8_t* out, Conversion conversion) {
  const VideoFrame& picture = *sd->picture;
  if (conversion == Conversion::kLuma) {
    copy_plane(picture, 0, out);
  } else if (conversion == Conversion::kPlanar) {
    stream_decoder_copy_planar(sd, out);
  } else {
    neutralise_chroma(picture);
    // libyuv names a pixel as a little-endian word, so its order is the reverse of the bytes'.
    const auto convert = conversion == Conversion::kRgba ? libyuv::I420ToABGR : libyuv::I420ToARGB;
    convert(picture.plane[0], picture.stride[0], picture.plane[1], picture.stride[1], picture.plane[2],
            picture.stride[2], out, 4 * picture.width, picture.width, picture.height);
  }
}

int stream_decoder_decode_single(StreamDecoder* sd, Bytes data, const uint8_t* planes[3], int strides[3],
                                 int* err) {
  if (!data.data()) return fail(err, kStreamBadOutput, kResultNullBuffer);
  int width, height;
  if (!stream_decoder_parse_tag_header(data, &width, &height)) {
    return fail(err, kStreamInvalidData, kResultNoTag);
  }
  *err = decode_next_picture(*sd, data, false);
  if (*err != kStreamOk) return kResultFailed;
  neutralise_chroma(*sd->picture);
  std::copy_n(sd->picture->plane, 3, planes);
  std::copy_n(sd->picture->stride, 3, strides);
  return 0;
}

void stream_decoder_flush(StreamDecoder* sd) { sd->codec->flush(sd->context.get()); }

int stream_decoder_get_option(const StreamDecoder* sd, int option, int* out, unsigned size) {
  if (!sd || size < sizeof(int)) return -1;
  const int qp = hevc_last_slice_qp(sd->context.get());
  if (option == kStreamOptionSliceQp) {
    *out = qp;
  } else if (option == kStreamOptionQuality && in_range(qp, 0, std::ssize(kQualityBySliceQp) - 1)) {
    *out = kQualityBySliceQp[qp];
  } else {
    return -1;
  }
  return 0;
}

bool stream_decoder_parse_tag_header(Bytes data, int* width, int* height) {
  if (!stream_decoder_has_hevc_tag(data) && !has_tag(data, "zolk")) return false;
  *width = data[4] | data[5] << 8;
  *height = data[6] | data[7] << 8;
  return true;
}

bool stream_decoder_has_hevc_tag(Bytes data) { return has_tag(data, "hevc"); }

}  // namespace zavo
