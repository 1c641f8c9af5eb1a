#include "codec/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "codec/error.h"
#include "codec/heap_probe.h"
#include "codec/progress.h"

namespace zavo {
namespace {

// Plain integers: only the open lock keeps the threads apart.
int inits, closes;

int counting_init(DecoderContext* context) {
  ++inits;
  return std::exchange(*static_cast<int*>(context->codec_state), 1) == 0 ? 0 : kErrGeneric;
}

// Makes a picture whose first sample is the packet's byte. For 0 it fails with the picture half made.
int decode_one_byte(DecoderContext* context, VideoFrame* picture, int* got, const CodedPacket* packet) {
  ZAVO_TRY(codec_get_buffer(context, picture, 0));
  if (packet->data[0] == 0) return kErrInvalidData;
  picture->plane[0][0] = packet->data[0];
  picture->key_picture = 0;
  *got = 1;
  return packet->size;
}

constexpr CodecRecord fake_codec(int (*init)(DecoderContext*)) {
  CodecRecord codec{};
  codec.codec_id = kCodecIdH265;
  codec.private_size = sizeof(int);
  codec.init = init;
  codec.decode = decode_one_byte;
  codec.close = [](DecoderContext*) { return ++closes; };
  return codec;
}

constexpr CodecRecord kCodec = fake_codec(counting_init);

ContextHandle open_context(int width = 100, int height = 60) {
  ContextHandle context(codec_context_alloc(&kCodec));
  if (!context) return nullptr;
  context->width = width;
  context->height = height;
  context->pixel_format = kPixFmtYuv420p;
  return codec_open(context.get(), &kCodec) == 0 ? std::move(context) : nullptr;
}

FrameHandle get_picture(const ContextHandle& context) {
  FrameHandle picture(frame_alloc());
  return picture && codec_get_buffer(context.get(), picture.get(), 0) == 0 ? std::move(picture) : nullptr;
}

bool opens_on_another_thread() {
  return std::async(std::launch::async, open_context, 16, 16).get() != nullptr;
}

class Context : public testing::Test {
 protected:
  Context() { inits = closes = 0; }
};

TEST_F(Context, OpensOnceAndAfreshAfterAClose) {
  ContextHandle context(codec_context_alloc(nullptr));
  for (int round = 1; round <= 2; ++round) {
    ASSERT_EQ(codec_open(context.get(), &kCodec), 0);
    ASSERT_EQ(codec_open(context.get(), &kCodec), 0);
    EXPECT_EQ(context->media_type, kMediaTypeVideo);
    EXPECT_STREQ(context->codec_descriptor->name, "ravel2");
    codec_close(context.get());
    codec_close(context.get());
    EXPECT_EQ(inits, round);
    EXPECT_EQ(closes, round);
  }
}

TEST_F(Context, FailedOpenLeavesNothingBehindAndFreesTheLock) {
  constexpr CodecRecord kFailing = fake_codec([](DecoderContext*) { return kErrUnsupported; });
  ContextHandle context(codec_context_alloc(&kFailing));
  EXPECT_EQ(codec_open(context.get(), &kFailing), kErrUnsupported);
  EXPECT_FALSE(context->codec || context->codec_state || context->internal);
  context.reset();
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(open_context(20000, 20000));
  EXPECT_TRUE(opens_on_another_thread());
}

TEST_F(Context, NestedOpenIsRefused) {
  constexpr CodecRecord kNesting = fake_codec([](DecoderContext*) {
    const ContextHandle inner(codec_context_alloc(&kCodec));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(codec_open(inner.get(), &kCodec), -22);
    return 0;
  });
  const ContextHandle context(codec_context_alloc(&kNesting));
  EXPECT_EQ(codec_open(context.get(), &kNesting), 0);
  EXPECT_EQ(inits, 0);
  EXPECT_TRUE(opens_on_another_thread());
}

TEST_F(Context, EveryAllocationMayFail) {
  test::for_each_failing_allocation([] {
    const ContextHandle context = open_context();
    const FrameHandle picture = context ? get_picture(context) : nullptr;
    const FrameHandle copy(picture ? frame_alloc() : nullptr);
    if (!copy) return false;
    const bool shared = frame_ref(copy.get(), picture.get()) == 0;
    EXPECT_EQ(copy->plane_refs[0] != nullptr, shared);
    EXPECT_EQ(copy->plane[2], shared ? picture->plane[2] : nullptr);
    return shared;
  });
}

TEST_F(Context, PicturesHaveAlignedPlanesWithMargins) {
  const struct {
    int width, height, stride, rows;
  } cases[] = {{100, 60, 192, 128}, {96, 64, 160, 128}, {1920, 1080, 1984, 1152}, {1, 1, 96, 96}};
  for (const auto& c : cases) {
    const FrameHandle picture = get_picture(open_context(c.width, c.height));
    for (int i = 0; i < 3; ++i) {
      const int shift = i > 0, stride = c.stride >> shift, margin = 32 >> shift;
      const BufferRef& buffer = *picture->plane_refs[i];
      EXPECT_EQ(picture->stride[i], stride);
      EXPECT_EQ(buffer.size, stride * (c.rows >> shift) + 31);
      EXPECT_EQ(picture->plane[i] - buffer.data, margin * stride + margin);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(picture->plane[i]) % 16, 0u);
      EXPECT_EQ(std::count(buffer.data, buffer.data + buffer.size, 0), buffer.size);
    }
    EXPECT_FALSE(picture->plane[3] || picture->stride[3] || picture->plane_refs[3]);
  }
}

TEST_F(Context, PoolsAreReusedUntilTheCodedSizeChanges) {
  const ContextHandle context = open_context();
  get_picture(context)->plane[0][0] = 7;
  const FrameHandle reused = get_picture(context);
  EXPECT_EQ(reused->plane[0][0], 7);

  context->coded_width = 200;
  const FrameHandle wider = get_picture(context);
  EXPECT_EQ(wider->stride[0], 288);
  EXPECT_EQ(wider->width, 100);
  EXPECT_EQ(reused->plane[0][0], 7);
}

// Left with the output size, the picture would next be given planes of that size and decoded past them.
TEST_F(Context, PictureThatGetsNoPlanesKeepsNoSize) {
  const ContextHandle context = open_context(64, 64);
  context->coded_width = context->coded_height = 256;
  const FrameHandle picture(frame_alloc());
  context->get_picture_buffer = [](DecoderContext*, VideoFrame*, int) { return kErrNoMemory; };
  EXPECT_EQ(codec_get_buffer(context.get(), picture.get(), 0), kErrNoMemory);
  EXPECT_FALSE(picture->width || picture->height || picture->plane[0]);

  context->get_picture_buffer = codec_default_get_picture_buffer;
  ASSERT_EQ(codec_get_buffer(context.get(), picture.get(), 0), 0);
  EXPECT_EQ(picture->stride[0], 256 + 64);
  EXPECT_EQ(picture->plane_refs[0]->size, (256 + 64) * (256 + 64) + 31);
  EXPECT_EQ(picture->width, 64);
}

TEST_F(Context, RefusesPicturesThatItCannotMake) {
  const ContextHandle context = open_context();
  const FrameHandle picture = get_picture(context);
  const uint8_t* luma = picture->plane[0];
  EXPECT_EQ(codec_get_buffer(context.get(), picture.get(), 0), kErrGeneric);
  EXPECT_EQ(picture->plane[0], luma);

  frame_unref(picture.get());
  context->pixel_format = kPixFmtNone;
  EXPECT_EQ(codec_get_buffer(context.get(), picture.get(), 0), kErrInvalidArgument);
  EXPECT_EQ(codec_get_buffer(open_context(0, 0).get(), picture.get(), 0), kErrInvalidArgument);
}

TEST_F(Context, OutputIsAViewThatLastsUntilTheNextPicture) {
  const ContextHandle context = open_context();
  VideoFrame picture;
  int got = 0;
  const auto decode = [&](uint8_t byte) {
    CodedPacket packet{};
    packet.data = &byte;
    packet.size = 1;
    return codec_decode_packet(context.get(), &picture, &got, &packet);
  };

  ASSERT_EQ(decode(5), 1);
  const VideoFrame first = picture;
  EXPECT_TRUE(got);
  EXPECT_FALSE(first.plane_refs[0] || first.key_picture);
  EXPECT_EQ(first.width, 100);

  EXPECT_EQ(decode(0), kErrInvalidData);
  EXPECT_FALSE(got || picture.plane[0] || picture.plane_refs[0]);
  ASSERT_EQ(decode(6), 1);
  EXPECT_EQ(first.plane[0][0], 5);
  ASSERT_EQ(decode(7), 1);
  EXPECT_EQ(picture.plane[0], first.plane[0]);
}

TEST_F(Context, ProgressFrameHasAnOwnerWhileItHoldsPlanes) {
  const ContextHandle context = open_context();
  VideoFrame frame;
  ProgressFrame picture{&frame};
  ASSERT_EQ(thread_get_buffer(context.get(), &picture, kGetBufferReference), 0);
  EXPECT_EQ(picture.owner, context.get());
  EXPECT_EQ(frame.picture_stamp, INT64_MIN);
  thread_release_buffer(context.get(), &picture);
  EXPECT_FALSE(picture.owner || frame.plane[0]);
}

TEST_F(Context, RunsEveryJobEvenAfterOneFails) {
  const ContextHandle context = open_context();
  int arguments[] = {-3, 4}, results[2];
  const auto twice = [](DecoderContext*, void* value) { return 2 * *static_cast<int*>(value); };
  context->run_jobs(context.get(), twice, arguments, results, 2, sizeof(int));
  EXPECT_EQ(std::pair(results[0], results[1]), std::pair(-6, 8));
  const auto pick = [](DecoderContext*, void* values, int job, int) {
    return static_cast<int*>(values)[job];
  };
  context->run_indexed_jobs(context.get(), pick, arguments, results, 2);
  EXPECT_EQ(std::pair(results[0], results[1]), std::pair(-3, 4));
}

using ContextThreads = Context;

TEST_F(ContextThreads, OpensRunOneAfterAnother) {
  constexpr int kThreads = 4, kOpens = 200;
  using Contexts = std::vector<ContextHandle>;
  std::future<Contexts> batches[kThreads];
  for (auto& batch : batches) {
    batch = std::async(std::launch::async, [] {
      Contexts contexts(kOpens);
      for (auto& context : contexts) context = open_context();
      return contexts;
    });
  }
  for (auto& batch : batches) batch.get();
  EXPECT_EQ(inits, kThreads * kOpens);
  EXPECT_EQ(closes, kThreads * kOpens);
}

}  // namespace
}  // namespace zavo
