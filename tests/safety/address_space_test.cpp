// A host that limits its address space, as the README advises, and decodes a picture too big for the limit.
// On Linux each limit runs in a process of its own, which the limit binds alone. Windows has no such limit,
// and its 32-bit processes run out of address space soonest, so there the host uses up all of it but a hole.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <cstdlib>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
#include <jbig.h>
}

#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr int kSide = 4096;
constexpr long kMiB = 1 << 20;

// A disc, coded by JBIG-KIT's own encoder. The decoder's buffers follow the image's size, not its content.
Bytes disc_mask() {
  constexpr int kRowBytes = kSide / 8;
  std::vector<uint8_t> rows(kRowBytes * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const long dx = x - kSide / 2, dy = y - kSide / 2;
      if (dx * dx + dy * dy < long{kSide} * kSide / 5) rows[y * kRowBytes + x / 8] |= 0x80 >> (x % 8);
    }
  }
  Bytes coded;
  unsigned char* planes[] = {rows.data()};
  jbg_enc_state encoder;
  jbg_enc_init(
      &encoder, kSide, kSide, 1, planes,
      [](unsigned char* start, size_t length, void* out) {
        static_cast<Bytes*>(out)->insert(static_cast<Bytes*>(out)->end(), start, start + length);
      },
      &coded);
  jbg_enc_out(&encoder);
  jbg_enc_free(&encoder);
  return coded;
}

Bytes masked_picture() {
  ZerfFile file{.width = kSide, .height = kSide, .alpha_kind = ZAVO_ALPHA_MASK};
  file.records.push_back({.video = read_data_file("encoded/kvazaar-4096-flat.265"), .alpha = disc_mask()});
  return file.build();
}

struct Outcome {
  int code = ZAVO_OK;
  bool delivered = false;
  uint32_t checksum = 0;
};

// Given whole, with the frame through the out-parameter. Nothing here allocates but the library.
Outcome decode(const Bytes& file) {
  Outcome outcome;
  ZavoDecoder* dec = zavo_dec_init_4(ZAVO_FORMAT_RGBA, nullptr, nullptr, &outcome.code);
  ZavoFrame* frame = nullptr;
  if (outcome.code == ZAVO_OK) {
    zavo_dec_decode_buffer_4(dec, file.data(), static_cast<int>(file.size()), ZAVO_FLAG_ONE_FRAME, &frame,
                             &outcome.code);
  }
  outcome.delivered = frame != nullptr;
  for (int y = 0; frame && y < frame->height; ++y) {
    const uint8_t* row = frame->plane[0] + y * frame->stride[0];
    for (int i = 0; i < 4 * frame->width; ++i) outcome.checksum = 31 * outcome.checksum + row[i];
  }
  zavo_dec_uninit_4(dec);
  return outcome;
}

#ifdef _WIN32

// Takes every block of the address space that it can, but for one hole of the given size, taken first so
// that it is whole. Its own list is no block of the heap.
class AddressSpaceHog {
 public:
  explicit AddressSpaceHog(size_t hole) {
    void* kept = std::malloc(hole);
    for (size_t size = size_t{1} << 30; kept && size >= kSmallest; size /= 2) {
      while (count_ < kMaxBlocks && (blocks_[count_] = std::malloc(size))) ++count_;
    }
    std::free(kept);
    has_hole_ = kept != nullptr;
  }
  AddressSpaceHog(const AddressSpaceHog&) = delete;
  AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;
  ~AddressSpaceHog() {
    for (size_t i = 0; i < count_; ++i) std::free(blocks_[i]);
  }

  bool has_hole() const { return has_hole_; }

 private:
  static constexpr size_t kSmallest = 64 << 10;
  static constexpr size_t kMaxBlocks = 1 << 14;

  void* blocks_[kMaxBlocks] = {};
  size_t count_ = 0;
  bool has_hole_ = false;
};

std::optional<Outcome> decode_under(const Bytes& file, long limit) {
  if (limit == 0) return decode(file);
  const auto hog = std::make_unique<AddressSpaceHog>(limit);  // too big for the stack
  if (!hog->has_hole()) {
    ADD_FAILURE() << "no hole of that size";
    return std::nullopt;
  }
  return decode(file);
}

#else

// A process that decodes the file under the limit, if any, and reports through a pipe.
struct Child {
  pid_t pid;
  int report;
};

Child start_decoding(const Bytes& file, long limit) {
  int ends[2];
  if (pipe(ends) != 0) return {-1, -1};
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    const rlimit address_space = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (limit > 0 && setrlimit(RLIMIT_AS, &address_space) != 0) _exit(2);
    const Outcome outcome = decode(file);
    _exit(write(ends[1], &outcome, sizeof outcome) == sizeof outcome ? 0 : 3);
  }
  close(ends[1]);
  return {pid, ends[0]};
}

// The outcome, or nothing when the process did not end of its own accord.
std::optional<Outcome> finish(const Child& child) {
  Outcome outcome;
  const bool reported = read(child.report, &outcome, sizeof outcome) == sizeof outcome;
  close(child.report);
  int status = 0;
  waitpid(child.pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return outcome;
}

std::optional<Outcome> decode_under(const Bytes& file, long limit) {
  return finish(start_decoding(file, limit));
}

#endif

TEST(AddressSpace, HostGetsTheFrameOrACodeUnderEveryLimit) {
  // In MiB: a range across the points where the decode runs out, which a 32-bit build reaches sooner.
#ifdef _WIN32
  constexpr long kLowest = 50, kHighest = 150;
#else
  constexpr long kLowest = 100, kHighest = 200;
#endif
  const Bytes file = masked_picture();
  const std::optional<Outcome> unlimited = decode_under(file, 0);
  ASSERT_TRUE(unlimited);
  ASSERT_EQ(unlimited->code, ZAVO_OK);
  ASSERT_TRUE(unlimited->delivered);

  int frames = 0, codes = 0;
  const auto count = [&](const std::optional<Outcome>& outcome) {
    if (!outcome) return;
    if (outcome->delivered) {
      ++frames;
      EXPECT_EQ(outcome->checksum, unlimited->checksum);
    } else {
      ++codes;
      EXPECT_TRUE(outcome->code == ZAVO_ERR_NO_MEMORY || outcome->code == ZAVO_ERR_INVALID_DATA)
          << outcome->code;
    }
  };
#ifdef _WIN32
  for (long limit = kLowest; limit <= kHighest; ++limit) {
    SCOPED_TRACE(testing::Message() << limit << " MiB");
    count(decode_under(file, limit * kMiB));
  }
#else
  constexpr int kAtOnce = 8;
  for (long first = kLowest; first <= kHighest; first += kAtOnce) {
    std::vector<std::pair<long, Child>> children;
    for (long limit = first; limit < first + kAtOnce && limit <= kHighest; ++limit) {
      children.emplace_back(limit, start_decoding(file, limit * kMiB));
    }
    for (const auto& [limit, child] : children) {
      SCOPED_TRACE(testing::Message() << limit << " MiB");
      count(finish(child));
    }
  }
#endif
  std::printf("Of %ld limits, %d gave the frame and %d a code.\n", kHighest - kLowest + 1, frames, codes);
  // Both, or the range no longer crosses the point where memory runs out.
  EXPECT_GT(frames, 0);
  EXPECT_GT(codes, 0);
}

}  // namespace
}  // namespace zavo::test
