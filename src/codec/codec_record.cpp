/*
 * Holds the constant description of the one codec and finds it by id; another id gives null.
 */
#include "codec/codec_record.h"

namespace zavo {
namespace {

constexpr CodecDescriptor kDescriptor = {
    .id = kCodecIdH265,
    .media_type = kMediaTypeVideo,
    .name = "ravel2",
    .long_name = "RAVEL2",
    .properties = 2,
    .reserved = nullptr,
};

}  // namespace

const CodecDescriptor* codec_descriptor_find(int id) { return id == kDescriptor.id ? &kDescriptor : nullptr; }

}  // namespace zavo
