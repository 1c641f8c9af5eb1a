// The static description of a codec, and the one codec there is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavo {

struct CodedPacket;
struct DecoderContext;
struct VideoFrame;

inline constexpr int kMediaTypeUnknown = -1;
inline constexpr int kMediaTypeVideo = 0;
inline constexpr int kCodecIdH265 = 0x48323635;  // "H265"

enum class OptionType { kNone, kInt };

struct OptionDef {
  const char* name;  // null ends a table
  const char* help;
  size_t offset;  // of the member, within the codec's private state
  OptionType type;
  int default_value;
  int minimum;
  int maximum;
  int flags;
};

struct LogClass {
  const char* class_name;
  const char* (*item_name)(const void* object);
  const OptionDef* options;
};

struct CodecProfile {
  int id;
  const char* name;  // null ends a list
};

struct CodecRecord {
  const char* name;
  const char* long_name;
  int media_type;
  int codec_id;
  int capabilities;
  int reserved;
  const LogClass* log_class;
  const CodecProfile* profiles;
  int private_size;
  const CodecRecord* next;
  int (*init_thread_copy)(DecoderContext* context);
  int (*update_thread_context)(DecoderContext* dst, const DecoderContext* src);
  int (*init)(DecoderContext* context);
  int (*decode)(DecoderContext* context, VideoFrame* picture, int* got, const CodedPacket* packet);
  int (*close)(DecoderContext* context);
  void (*flush)(DecoderContext* context);
};

struct CodecDescriptor {
  int id;
  int media_type;
  const char* name;
  const char* long_name;
  int properties;
  const void* reserved;
};

const CodecDescriptor* codec_descriptor_find(int id);

// Defined by the H.265 decoder, of which this layer knows nothing else.
extern const CodecRecord hevc_codec_record;
int hevc_last_slice_qp(const DecoderContext* context);

}  // namespace zavo
