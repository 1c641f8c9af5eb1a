// Fails the n-th allocation of a whole job, for every n. This program replaces the heap's functions, so the
// allocations of libpng, libjpeg and giflib fail in their turn too.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "support/corpus.h"
#include "support/zerf_builder.h"

#ifdef __SANITIZE_ADDRESS__
#define REAL(function) asm("__interceptor_" #function)
#else
#define REAL(function) asm("__libc_" #function)
#endif
void* real_malloc(size_t size) REAL(malloc);
void* real_calloc(size_t count, size_t size) REAL(calloc);
void* real_realloc(void* block, size_t size) REAL(realloc);
void real_free(void* block) REAL(free);

// The heap is in use before a sanitizer is ready to check anything.
#define UNCHECKED [[gnu::no_sanitize("address", "undefined")]]

namespace {

struct {
  long countdown = 0;  // the allocation that brings it to 0 fails
  long live_blocks = 0;
} heap;

// JBIG-KIT aborts the process when an allocation fails.
bool is_in_jbig_kit(void* code) {
  Dl_info library;
  return dladdr(code, &library) && std::strstr(library.dli_fname, "libjbig");
}

UNCHECKED bool fails(void* caller) {
  return heap.countdown > 0 && !is_in_jbig_kit(caller) && --heap.countdown == 0;
}

UNCHECKED void* counted(void* block) {
  heap.live_blocks += block != nullptr;
  return block;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {
UNCHECKED void* malloc(size_t size) noexcept {
  return fails(__builtin_return_address(0)) ? nullptr : counted(real_malloc(size));
}
UNCHECKED void* calloc(size_t count, size_t size) noexcept {
  return fails(__builtin_return_address(0)) ? nullptr : counted(real_calloc(count, size));
}
UNCHECKED void* realloc(void* block, size_t size) noexcept {
  if (fails(__builtin_return_address(0))) return nullptr;
  return block ? real_realloc(block, size) : counted(real_malloc(size));
}
UNCHECKED void free(void* block) noexcept {
  heap.live_blocks -= block != nullptr;
  real_free(block);
}
}
#pragma GCC visibility pop

namespace zavo::test {
namespace {

// Jobs allocate nothing themselves. `checksum` covers all that they were handed.
struct Outcome {
  int code = ZAVO_OK;
  uint32_t checksum = 0;

  void add(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) checksum = 31 * checksum + bytes[i];
  }
};

Outcome decode(const Bytes& file) {
  Outcome outcome;
  const auto receive = [](void* user, ZavoFrame* frame) {
    static_cast<Outcome*>(user)->add(frame->plane[0], frame->stride[0] * frame->height);
    return 0;
  };
  ZavoDecoder* dec = zavo_dec_init_4(ZAVO_FORMAT_RGBA, receive, &outcome, &outcome.code);
  zavo_dec_decode_buffer_4(dec, file.data(), static_cast<int>(file.size()), 0, nullptr, &outcome.code);
  // A host may well try again.
  zavo_dec_decode_buffer_4(dec, nullptr, 0, 0, nullptr, &outcome.code);
  zavo_dec_uninit_4(dec);
  return outcome;
}

template <int Type, int Mode = 0, int ReducedSize = 0>
Outcome convert(const Bytes& file) {
  static uint8_t image[1 << 20];
  const ZavoGifOptions gif = {ReducedSize, ReducedSize, 0};
  int size = sizeof image;
  Outcome outcome;
  outcome.code = zavo_dec_zavo2pic_4(file.data(), static_cast<int>(file.size()), image, &size,
                                     {Type, 0, Mode, 1, sizeof gif, &gif});
  if (outcome.code == ZAVO_OK) outcome.add(image, size);
  return outcome;
}

Outcome convert_to_sequence(const Bytes& file) {
  int count = 0;
  uint8_t** images = nullptr;
  int* sizes = nullptr;
  Outcome outcome;
  outcome.code = zavo_dec_zavo2picSeq_4(file.data(), static_cast<int>(file.size()), &count, &images, &sizes,
                                        ZAVO_PIC_PNG);
  for (int i = 0; images && i < count; ++i) {
    outcome.add(images[i], sizes[i]);
    free(images[i]);
  }
  free(static_cast<void*>(images));
  free(sizes);
  return outcome;
}

Outcome convert_zolk(const Bytes& file) {
  uint8_t* jpeg = nullptr;
  int size = 0;
  Outcome outcome;
  outcome.code = zavo_dec_zolk2jpg_4(file.data(), static_cast<int>(file.size()), &jpeg, &size, 80);
  outcome.add(jpeg, size);
  free(jpeg);
  return outcome;
}

Bytes first_frames(std::string_view name, size_t count = 2) {
  ZerfFile file = load_zerf(name);
  file.records.resize(count);
  file.frame_count.reset();
  return file.build();
}

TEST(AllocationFailure, GivesADocumentedCodeOrTheRightResultAndLeaksNothing) {
  const struct {
    const char* name;
    Outcome (*run)(const Bytes&);
    Bytes file;
  } jobs[] = {
      {"alpha stream", decode, first_frames("files/alpha.zerf", 3)},
      {"mask, odd size", decode, first_frames("files/mask-progressive.zerf")},
      {"tile grid", decode, read_data_file("files/grid.zerf")},
      {"uneven tiles", decode, first_frames("streams/k-tiles-uneven.zerf")},
      {"JPEG", convert<ZAVO_PIC_JPEG>, read_data_file("files/still-odd.zerf")},
      {"PNG", convert<ZAVO_PIC_PNG>, read_data_file("files/still-odd.zerf")},
      {"animated PNG", convert<ZAVO_PIC_APNG>, first_frames("files/mask-standing.zerf")},
      {"PNG sequence", convert_to_sequence, first_frames("files/mask-standing.zerf")},
      {"GIF, palettes by frame", convert<ZAVO_PIC_GIF>, first_frames("files/mask.zerf")},
      {"GIF, global palette, reduced", convert<ZAVO_PIC_GIF, 2, 50>, first_frames("files/animation.zerf")},
      {"GIF, the file's palette", convert<ZAVO_PIC_GIF>, first_frames("files/palette.zerf")},
      {"ZOLK", convert_zolk, read_data_file("files/odd.zolk")},
  };
  testing::internal::CaptureStderr();  // libpng reports its failures
  for (const auto& job : jobs) {
    const Outcome undisturbed = job.run(job.file);
    ASSERT_EQ(undisturbed.code, ZAVO_OK) << job.name;
    for (long n = 1;; ++n) {
      const long blocks_before = heap.live_blocks;
      heap.countdown = n;
      const Outcome outcome = job.run(job.file);
      const bool failure_was_reached = std::exchange(heap.countdown, 0) == 0;
      const long leaked = heap.live_blocks - blocks_before;

      SCOPED_TRACE(testing::Message() << job.name << ", allocation " << n << ", code " << outcome.code);
      EXPECT_EQ(leaked, 0);
      if (outcome.code == ZAVO_OK) {
        EXPECT_EQ(outcome.checksum, undisturbed.checksum);
      } else {
        EXPECT_TRUE(outcome.code == ZAVO_ERR_FAILED || outcome.code == ZAVO_ERR_NO_MEMORY ||
                    outcome.code == ZAVO_ERR_INVALID_DATA || outcome.code == ZAVO_ERR_OTHER);
      }
      if (!failure_was_reached) {
        EXPECT_GT(n, 1) << "the library does not use this heap";
        break;
      }
    }
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace zavo::test
