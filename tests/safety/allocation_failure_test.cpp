// Fails the n-th allocation of a whole job, for every n, and has a host call on with the same decoder object
// after it. This program replaces the heap's functions, so the allocations of libpng, libjpeg, giflib and
// JBIG-KIT fail in their turn too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <tuple>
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

UNCHECKED bool fails() { return heap.countdown > 0 && --heap.countdown == 0; }

UNCHECKED void* counted(void* block) {
  heap.live_blocks += block != nullptr;
  return block;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {
UNCHECKED void* malloc(size_t size) noexcept { return fails() ? nullptr : counted(real_malloc(size)); }
UNCHECKED void* calloc(size_t count, size_t size) noexcept {
  return fails() ? nullptr : counted(real_calloc(count, size));
}
UNCHECKED void* realloc(void* block, size_t size) noexcept {
  if (fails()) return nullptr;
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

constexpr int kMaxFrames = 4;

bool is_documented(int code) {
  return code == ZAVO_OK || code == ZAVO_ERR_FAILED || code == ZAVO_ERR_NO_MEMORY ||
         code == ZAVO_ERR_INVALID_DATA || code == ZAVO_ERR_OTHER;
}

uint32_t checksum(const uint8_t* bytes, int count, uint32_t sum = 0) {
  for (int i = 0; i < count; ++i) sum = 31 * sum + bytes[i];
  return sum;
}

// What the run under way is, for the report below.
struct {
  const char* job = "";
  long failing_allocation = 0;
} run;

const int report_fd = dup(STDERR_FILENO);  // a test may capture stderr

// A library that aborts on a failed allocation ends this process, and the test with it: it says where.
extern "C" void report_abort(int) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  char message[512];
  const int length = std::snprintf(
      message, sizeof message, "\n%s.%s%s%s: the process aborted in the run whose allocation %ld failed\n",
      test->test_suite_name(), test->name(), *run.job ? ", " : "", run.job, run.failing_allocation);
  if (length > 0) std::ignore = write(report_fd, message, std::min<size_t>(length, sizeof message - 1));
}

// Runs `job` with its first allocation failing, then its second, and so on until it makes fewer. `check`
// looks at each outcome once the leak is counted. With `until_the_test_fails`, the first n that fails the
// test is the last, so that a fault reports once rather than for every n.
template <class Job, class Check>
void fail_each_allocation(const Job& job, const Check& check, bool until_the_test_fails = false) {
  std::signal(SIGABRT, report_abort);
  for (long n = 1; !(until_the_test_fails && testing::Test::HasFailure()); ++n) {
    const long blocks_before = heap.live_blocks;
    run.failing_allocation = n;
    heap.countdown = n;
    const auto outcome = job();
    const bool failure_was_reached = std::exchange(heap.countdown, 0) == 0;
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    EXPECT_EQ(heap.live_blocks - blocks_before, 0) << "blocks leaked";
    check(outcome);
    if (!failure_was_reached) {
      EXPECT_GT(n, 1) << "the library does not use this heap";
      return;
    }
  }
}

// A host that keeps its decoder object after a failure and calls on, as the codes invite: it decodes one
// frame, then the rest, rewinds and decodes them all again. Nothing here allocates.
struct Playback {
  using Frames = std::array<std::optional<uint32_t>, kMaxFrames>;  // the checksum of each, by index

  bool codes_are_documented() const {
    return is_documented(init_code) && std::ranges::all_of(codes, is_documented);
  }
  bool succeeded() const { return init_code == ZAVO_OK && std::ranges::count(codes, ZAVO_OK) == 3; }

  ZavoDecoder* dec = nullptr;
  int init_code = ZAVO_OK;
  std::array<int, 3> codes{};
  Frames before_rewind{};
  Frames after_rewind{};
  Frames* pass = &before_rewind;
  bool nothing_fails_after_rewind = false;
  int records_parsed = 0;                    // in the end; fewer when the file's bytes could not be taken
  bool delivered_a_frame_otherwise = false;  // than at its first delivery in the same pass
};

int receive(void* user, ZavoFrame* frame) {
  Playback& host = *static_cast<Playback*>(user);
  int index = 0;
  int err = ZAVO_OK;
  zavo_dec_get_option_4(host.dec, ZAVO_OPTION_NEXT_FRAME, &index, sizeof index, nullptr, 0, &err);
  std::optional<uint32_t>& frame_sum = host.pass->at(index);
  const uint32_t sum = checksum(frame->plane[0], frame->stride[0] * frame->height);
  host.delivered_a_frame_otherwise |= frame_sum && *frame_sum != sum;
  frame_sum = sum;
  return 0;
}

Playback play(const Bytes& file) {
  Playback host;
  host.dec = zavo_dec_init_4(ZAVO_FORMAT_RGBA, receive, &host, &host.init_code);
  const int size = static_cast<int>(file.size());
  zavo_dec_decode_buffer_4(host.dec, file.data(), size, ZAVO_FLAG_ONE_FRAME, nullptr, &host.codes[0]);
  zavo_dec_decode_buffer_4(host.dec, nullptr, 0, 0, nullptr, &host.codes[1]);
  zavo_dec_rewind_buffer_4(host.dec);
  host.pass = &host.after_rewind;
  host.nothing_fails_after_rewind = heap.countdown == 0;
  zavo_dec_decode_buffer_4(host.dec, nullptr, 0, 0, nullptr, &host.codes[2]);
  int err = ZAVO_OK;
  zavo_dec_get_option_4(host.dec, ZAVO_OPTION_FRAMES_PARSED, &host.records_parsed, sizeof(int), nullptr, 0,
                        &err);
  zavo_dec_uninit_4(host.dec);
  return host;
}

// A frame that comes out is the right one. Once the failure is behind it, the object decodes every frame.
void expect_right_frames(const Playback& played, const Playback& undisturbed) {
  EXPECT_TRUE(played.codes_are_documented())
      << played.init_code << " " << played.codes[0] << " " << played.codes[1] << " " << played.codes[2];
  EXPECT_FALSE(played.delivered_a_frame_otherwise);
  for (int i = 0; i < kMaxFrames; ++i) {
    EXPECT_TRUE(!played.before_rewind[i] || played.before_rewind[i] == undisturbed.before_rewind[i]) << i;
    EXPECT_TRUE(!played.after_rewind[i] || played.after_rewind[i] == undisturbed.after_rewind[i]) << i;
  }
  if (played.succeeded()) {
    EXPECT_EQ(played.before_rewind, undisturbed.before_rewind);
    EXPECT_EQ(played.after_rewind, undisturbed.after_rewind);
  }
  const bool took_the_file =
      played.init_code == ZAVO_OK && played.records_parsed == undisturbed.records_parsed;
  if (took_the_file && played.nothing_fails_after_rewind) {
    EXPECT_EQ(played.after_rewind, undisturbed.after_rewind);
  }
}

ZerfFile first_records(std::string_view name, size_t count) {
  ZerfFile file = load_zerf(name);
  file.records.resize(count);
  file.frame_count.reset();
  return file;
}

Bytes first_frames(std::string_view name, size_t count) { return first_records(name, count).build(); }

TEST(AllocationFailure, DecoderObjectCallsOnAfterAFailure) {
  const struct {
    const char* name;
    Bytes file;
  } files[] = {
      {"a coded picture far larger than the frame", first_frames("streams/cropped-far.zerf", 3)},
      {"tile grid", read_data_file("files/grid.zerf")},
      {"uneven tiles", first_frames("streams/k-tiles-uneven.zerf", 2)},
      {"alpha stream", first_frames("files/alpha.zerf", 2)},
      {"mask, odd size", first_frames("files/mask-progressive.zerf", 2)},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    const Playback undisturbed = play(file);
    ASSERT_TRUE(undisturbed.succeeded());
    ASSERT_TRUE(undisturbed.before_rewind[0]);
    ASSERT_EQ(undisturbed.after_rewind, undisturbed.before_rewind);
    fail_each_allocation([&] { return play(file); },
                         [&](const Playback& played) { expect_right_frames(played, undisturbed); });
  }
}

// Keeps the host's own work out of the count: none of its allocations fails, or brings the failure nearer.
class HeapPause {
 public:
  HeapPause() : countdown_(std::exchange(heap.countdown, 0)) {}
  HeapPause(const HeapPause&) = delete;
  HeapPause& operator=(const HeapPause&) = delete;
  ~HeapPause() { heap.countdown = countdown_; }

 private:
  long countdown_;
};

bool is_same(const ZavoFrame& frame, const Picture& picture) {
  if (frame.width != picture.width || frame.height != picture.height || frame.delay != picture.delay ||
      frame.disposal != picture.disposal) {
    return false;
  }
  for (int y = 0; y < frame.height; ++y) {
    if (std::memcmp(frame.plane[0] + y * frame.stride[0], picture.pixel(0, y), 4 * frame.width) != 0) {
      return false;
    }
  }
  return true;
}

// Prefers the frame's own place, since a file may show the same picture twice.
int index_of(const ZavoFrame& frame, const std::vector<Picture>& frames, int place) {
  if (place < static_cast<int>(frames.size()) && is_same(frame, frames[place])) return place;
  const auto found =
      std::ranges::find_if(frames, [&](const Picture& picture) { return is_same(frame, picture); });
  return found == frames.end() ? -1 : static_cast<int>(found - frames.begin());
}

// What a host saw that does the ordinary thing: it asks for one frame a call, or takes them all by callback,
// simply calls again after a failure, and never rewinds. Nothing here is on the heap, so that the leak count
// sees only the library's blocks.
struct CallByCall {
  static constexpr int kMaxCalls = 40;

  CallByCall(const std::vector<Picture>& file_frames, Delivery how) : frames(&file_frames), delivery(how) {}

  void take(const ZavoFrame& frame) {
    if (frames_out == kMaxCalls) return;
    came_out[frames_out] = index_of(frame, *frames, frames_out);
    ++frames_out;
  }

  const std::vector<Picture>* frames;  // the file's, in RGBA
  Delivery delivery;
  int setup_code = ZAVO_OK;  // of init and parse
  int calls = 0;
  std::array<int, kMaxCalls> codes{};
  std::array<bool, kMaxCalls> delivered{};
  std::array<bool, kMaxCalls> nothing_left{};  // to hand out, after the call
  int failing_call = -1;                       // the one in which the allocation failed
  int frames_out = 0;
  std::array<int, kMaxCalls> came_out{};  // for each frame out, the index of the frame that it equals, or -1
  int records_held = 0;                   // in the end
};

int max_calls(int frame_count) { return 3 * frame_count + 3; }

int integer_option(ZavoDecoder* dec, int option) {
  int answer = 0;
  int err = ZAVO_OK;  // the object's recorded code, if any: the answer is written all the same
  zavo_dec_get_option_4(dec, option, &answer, sizeof answer, nullptr, 0, &err);
  return answer;
}

int next_frame(ZavoDecoder* dec) { return integer_option(dec, ZAVO_OPTION_NEXT_FRAME); }
int records_held(ZavoDecoder* dec) { return integer_option(dec, ZAVO_OPTION_FRAMES_PARSED); }

int receive_frame(void* user, ZavoFrame* frame) {
  static_cast<CallByCall*>(user)->take(*frame);
  return 0;
}

// One call, with the next piece of the file or with none.
void call_for_frames(ZavoDecoder* dec, ByteView piece, CallByCall& host) {
  const int call = host.calls++;
  const bool armed = heap.countdown > 0;
  const int frames_before = host.frames_out;
  const bool by_callback = host.delivery == Delivery::kCallback;
  ZavoFrame* frame = nullptr;
  zavo_dec_decode_buffer_4(dec, piece.data(), static_cast<int>(piece.size()),
                           by_callback ? 0 : ZAVO_FLAG_ONE_FRAME, by_callback ? nullptr : &frame,
                           &host.codes[call]);
  if (armed && heap.countdown == 0) host.failing_call = call;
  if (frame) host.take(*frame);
  // Once the object has recorded a code, every call reports it, so only the frames tell whether one came out.
  host.delivered[call] = host.frames_out > frames_before;
  host.nothing_left[call] = next_frame(dec) >= records_held(dec);
}

ZavoDecoder* start(CallByCall& host) {
  const HeapPause pause;
  const ZavoFrameCallback callback = host.delivery == Delivery::kCallback ? receive_frame : nullptr;
  return zavo_dec_init_4(ZAVO_FORMAT_RGBA, callback, &host, &host.setup_code);
}

void finish(ZavoDecoder* dec, CallByCall& host) {
  host.records_held = records_held(dec);
  zavo_dec_uninit_4(dec);
}

// The host parses the whole file first, and then asks for one frame a call or takes them by callback. Only
// the frame calls have an allocation fail.
CallByCall play_whole_file(const Bytes& file, const std::vector<Picture>& frames, Delivery delivery) {
  CallByCall host(frames, delivery);
  ZavoDecoder* dec = start(host);
  if (host.setup_code == ZAVO_OK) {
    const HeapPause pause;
    zavo_dec_decode_buffer_4(dec, file.data(), static_cast<int>(file.size()), ZAVO_FLAG_PARSE_ONLY, nullptr,
                             &host.setup_code);
  }
  const int frame_count = static_cast<int>(frames.size());
  while (host.setup_code == ZAVO_OK && host.calls < max_calls(frame_count) && next_frame(dec) < frame_count) {
    call_for_frames(dec, {}, host);
  }
  finish(dec, host);
  return host;
}

// The host gives the file a record a call, the header with the first, and then calls for the frames that are
// still due. It never gives a piece twice. Every call may fail.
CallByCall play_record_by_record(const Bytes& file, const std::vector<size_t>& record_ends,
                                 const std::vector<Picture>& frames, Delivery delivery) {
  CallByCall host(frames, delivery);
  ZavoDecoder* dec = start(host);
  size_t fed = 0;
  for (const size_t end : record_ends) {
    if (host.setup_code != ZAVO_OK) break;
    call_for_frames(dec, ByteView(file).subspan(fed, end - fed), host);
    fed = end;
  }
  const int frame_count = static_cast<int>(frames.size());
  while (host.setup_code == ZAVO_OK && host.calls < max_calls(frame_count) &&
         next_frame(dec) < records_held(dec)) {
    call_for_frames(dec, {}, host);
  }
  finish(dec, host);
  return host;
}

// Each call's code, with a + where it handed out a frame and a ! where the allocation failed.
std::string calls_seen(const CallByCall& played) {
  std::ostringstream out;
  for (int call = 0; call < played.calls; ++call) {
    out << ' ' << played.codes[call] << (played.delivered[call] ? "+" : "")
        << (call == played.failing_call ? "!" : "");
  }
  return out.str();
}

std::string first_wrong_frame(const CallByCall& played, int frame_count) {
  std::ostringstream out;
  for (int i = 0; i < frame_count && out.tellp() == 0; ++i) {
    if (i >= played.frames_out) {
      out << "frame " << i << " never came out";
    } else if (played.came_out[i] == -1) {
      out << "frame " << i << " came out unlike any of the file's";
    } else if (played.came_out[i] != i) {
      out << "frame " << played.came_out[i] << " came out in place of frame " << i;
    }
  }
  if (out.tellp() == 0 && played.frames_out > frame_count) out << played.frames_out << " frames came out";
  return out.str();
}

// Only the call in which the allocation failed may hand out nothing while frames are due, and then it must
// say why.
std::string first_empty_call(const CallByCall& played) {
  std::ostringstream out;
  for (int call = 0; call < played.calls && out.tellp() == 0; ++call) {
    if (played.delivered[call]) continue;
    if (call == played.failing_call) {
      if (played.codes[call] == ZAVO_OK) out << "call " << call << " failed, but reported success";
    } else if (!played.nothing_left[call]) {
      out << "call " << call << " handed out nothing";
    }
  }
  return out.str();
}

void expect_every_frame_once(const CallByCall& played, int frame_count) {
  ASSERT_EQ(played.setup_code, ZAVO_OK);
  SCOPED_TRACE("codes of the calls:" + calls_seen(played));
  EXPECT_TRUE(std::all_of(played.codes.begin(), played.codes.begin() + played.calls, is_documented));
  EXPECT_EQ(first_wrong_frame(played, frame_count), "");
  EXPECT_EQ(first_empty_call(played), "");
}

// A file and its frames in RGBA, each of which matches a truth from outside the library.
struct Sample {
  ZerfFile file;
  std::vector<Picture> frames;
};

// A file cut after its first records, at a point where its frames are still those of the whole file: enough
// for a stream to reorder, few enough to fail every allocation in turn. Once they match their digests, the
// frames stand in for them: comparing bytes is the same check, and far cheaper than hashing every frame of
// every run.
Sample corpus_sample(std::string_view name, size_t frame_count, int format = ZAVO_FORMAT_RGBA) {
  Sample sample{first_records(name, frame_count), {}};
  sample.frames = decode_all(sample.file.build(), format);
  std::vector<FrameSummary> digests = corpus_case(name).summaries(format);
  digests.resize(frame_count);
  EXPECT_EQ(summarize(sample.frames), digests) << name;
  return sample;
}

// Video that does not reorder, with an alpha stream that does, so that only the alpha stream has a payload
// left half sent when a call fails. The frames are the video's, with the alpha stream's luma in their fourth
// byte.
Sample reordering_alpha_stream() {
  constexpr size_t kFrames = 8;
  Sample sample = corpus_sample("streams/p.zerf", kFrames);
  const Sample alpha = corpus_sample("streams/monochrome.zerf", kFrames, ZAVO_FORMAT_YUV420);
  sample.file.alpha_kind = ZAVO_ALPHA_STREAM;
  for (size_t i = 0; i < kFrames; ++i) {
    sample.file.records[i].alpha = alpha.file.records[i].video;
    Bytes& pixels = sample.frames[i].pixels;
    const Bytes& luma = alpha.frames[i].pixels;  // the first plane
    for (size_t pixel = 0; pixel < pixels.size() / 4; ++pixel) pixels[4 * pixel + 3] = luma[pixel];
  }
  return sample;
}

// A grid of two tiles side by side, whose stream reorders: frame f shows the stream's pictures 2f and
// 2f + 1, the second cut to the frame's width.
Sample reordering_tile_stream() {
  constexpr int kFrames = 4;
  const Sample pictures = corpus_sample("streams/b.zerf", 2 * kFrames);
  const int tile_width = pictures.file.width;
  const int tile_height = pictures.file.height;
  Sample sample{{.width = 2 * tile_width - 16, .height = tile_height - 2}, {}};
  sample.file.add_tile_grid(tile_width, tile_height, 2);
  for (int f = 0; f < kFrames; ++f) {
    const ZerfRecord& left = pictures.file.records[2 * f];
    sample.file.records.push_back({.tiles = {left.video, pictures.file.records[2 * f + 1].video},
                                   .delay = left.delay,
                                   .disposal = left.disposal});
    Picture frame = pictures.frames[2 * f];
    frame.width = sample.file.width;
    frame.height = sample.file.height;
    frame.pixels.clear();
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const uint8_t* pixel = pictures.frames[2 * f + x / tile_width].pixel(x % tile_width, y);
        frame.pixels.insert(frame.pixels.end(), pixel, pixel + 4);
      }
    }
    sample.frames.push_back(std::move(frame));
  }
  return sample;
}

struct Excerpt {
  const char* name;
  Sample (*make)();
};
std::ostream& operator<<(std::ostream& out, const Excerpt& excerpt) { return out << excerpt.name; }

// A host that takes an excerpt's frames in one way, and calls on after each failure.
class HostThatCallsOn : public testing::TestWithParam<std::tuple<Excerpt, Delivery>> {
 protected:
  void SetUp() override {
    sample_ = std::get<Excerpt>(GetParam()).make();
    ASSERT_FALSE(HasFailure());
    frame_count_ = static_cast<int>(sample_.frames.size());
    ASSERT_LE(max_calls(frame_count_), CallByCall::kMaxCalls);
    file_ = sample_.file.build();
  }

  Delivery delivery() const { return std::get<Delivery>(GetParam()); }

  Sample sample_;
  int frame_count_ = 0;
  Bytes file_;
};

std::string name_of_host(const testing::TestParamInfo<std::tuple<Excerpt, Delivery>>& info) {
  const auto& [excerpt, delivery] = info.param;
  return std::string(excerpt.name) + (delivery == Delivery::kCallback ? "_by_callback" : "_frame_by_frame");
}

class AllocationFailureInAFrameCall : public HostThatCallsOn {};

TEST_P(AllocationFailureInAFrameCall, HostThatCallsAgainGetsEveryFrameOnce) {
  ASSERT_EQ(summarize(decode_all(file_)), summarize(sample_.frames));

  const auto check = [&](const CallByCall& played) { expect_every_frame_once(played, frame_count_); };
  const auto play = [&] { return play_whole_file(file_, sample_.frames, delivery()); };
  check(play());
  ASSERT_FALSE(HasFailure()) << "with nothing failing";
  fail_each_allocation(play, check, true);
}

INSTANTIATE_TEST_SUITE_P(
    , AllocationFailureInAFrameCall,
    testing::Combine(
        testing::Values(
            // A key picture and a group of eight that reorders.
            Excerpt{"streams_b_zerf", [] { return corpus_sample("streams/b.zerf", 9); }},
            Excerpt{"streams_k_pyramid_zerf", [] { return corpus_sample("streams/k-pyramid.zerf", 9); }},
            // On to a CRA picture and the leading pictures behind it.
            Excerpt{"streams_open_gop_zerf", [] { return corpus_sample("streams/open-gop.zerf", 9); }},
            // A second decoder, for the alpha stream.
            Excerpt{"files_alpha_zerf", [] { return corpus_sample("files/alpha.zerf", 4); }},
            Excerpt{"alpha_stream_that_reorders", reordering_alpha_stream},
            // Tiles that predict from each other.
            Excerpt{"files_grid_exact_zerf", [] { return corpus_sample("files/grid-exact.zerf", 2); }},
            Excerpt{"tile_stream_that_reorders", reordering_tile_stream},
            // Delays and disposals that must stay with their frames.
            Excerpt{"files_animation_zerf", [] { return corpus_sample("files/animation.zerf", 4); }}),
        testing::Values(Delivery::kOutParameter)),
    name_of_host);

// JBIG-KIT allocates for each mask, and it must give up the decode, not the process.
INSTANTIATE_TEST_SUITE_P(
    Masks, AllocationFailureInAFrameCall,
    testing::Combine(testing::Values(Excerpt{"files_mask_zerf",
                                             [] { return corpus_sample("files/mask.zerf", 8); }},
                                     Excerpt{"files_mask_progressive_zerf",
                                             [] { return corpus_sample("files/mask-progressive.zerf", 6); }},
                                     Excerpt{"files_mask_standing_zerf",
                                             [] { return corpus_sample("files/mask-standing.zerf", 5); }}),
                     testing::Values(Delivery::kOutParameter, Delivery::kCallback)),
    name_of_host);

// Where each record ends in the built file.
std::vector<size_t> record_ends(ZerfFile file) {
  std::vector<ZerfRecord> records = std::move(file.records);
  file.frame_count = static_cast<int>(records.size());
  file.records.clear();
  std::vector<size_t> ends;
  for (ZerfRecord& record : records) {
    file.records.push_back(std::move(record));
    ends.push_back(file.build().size());
  }
  return ends;
}

class AllocationFailureWhileFeedingRecords : public HostThatCallsOn {};

// The object takes no piece after one that it could not keep, so what it holds is the start of the file.
TEST_P(AllocationFailureWhileFeedingRecords, HostGetsEveryRecordHeldOnceAndInOrder) {
  const std::vector<size_t> ends = record_ends(sample_.file);
  ASSERT_EQ(ends.back(), file_.size());

  int runs_cut_short = 0;
  const auto check = [&](const CallByCall& played) {
    // Only the record whose piece was lost, in the call that failed, and the records after it are missing.
    if (played.records_held < frame_count_) {
      ++runs_cut_short;
      EXPECT_EQ(played.records_held, played.failing_call) << "codes of the calls:" << calls_seen(played);
    }
    expect_every_frame_once(played, played.records_held);
  };
  const auto play = [&] { return play_record_by_record(file_, ends, sample_.frames, delivery()); };
  check(play());
  ASSERT_FALSE(HasFailure()) << "with nothing failing";
  ASSERT_EQ(runs_cut_short, 0);
  fail_each_allocation(play, check, true);
  EXPECT_GT(runs_cut_short, 0) << "no piece was lost";
}

INSTANTIATE_TEST_SUITE_P(
    , AllocationFailureWhileFeedingRecords,
    testing::Combine(
        testing::Values(
            Excerpt{"streams_b_zerf", [] { return corpus_sample("streams/b.zerf", 9); }},
            Excerpt{"files_animation_zerf", [] { return corpus_sample("files/animation.zerf", 4); }},
            Excerpt{"files_alpha_zerf", [] { return corpus_sample("files/alpha.zerf", 4); }},
            Excerpt{"files_mask_standing_zerf", [] { return corpus_sample("files/mask-standing.zerf", 5); }}),
        testing::Values(Delivery::kOutParameter, Delivery::kCallback)),
    name_of_host);

// What a converter handed out.
struct Outcome {
  int code = ZAVO_OK;
  uint32_t checksum = 0;

  void add(const uint8_t* bytes, int count) { checksum = zavo::test::checksum(bytes, count, checksum); }
};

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

struct ConverterJob {
  const char* name;
  Outcome (*run)(const Bytes&);
  Bytes file;
};

// `check` gets the outcome of each run that had an allocation fail.
template <class Check>
void fail_each_allocation_of(const ConverterJob& job, const Check& check) {
  SCOPED_TRACE(job.name);
  run.job = job.name;
  testing::internal::CaptureStderr();  // libpng reports its failures
  const Outcome undisturbed = job.run(job.file);
  ASSERT_EQ(undisturbed.code, ZAVO_OK);
  fail_each_allocation([&] { return job.run(job.file); },
                       [&](const Outcome& outcome) { check(outcome, undisturbed); });
  testing::internal::GetCapturedStderr();
  run.job = "";
}

TEST(AllocationFailure, ConverterGivesACodeOrTheRightResult) {
  const ConverterJob jobs[] = {
      {"JPEG", convert<ZAVO_PIC_JPEG>, read_data_file("files/still-odd.zerf")},
      {"PNG", convert<ZAVO_PIC_PNG>, read_data_file("files/still-odd.zerf")},
      {"animated PNG, mask", convert<ZAVO_PIC_APNG>, read_data_file("files/mask.zerf")},
      {"animated PNG, mask in layers", convert<ZAVO_PIC_APNG>, read_data_file("files/mask-progressive.zerf")},
      {"animated PNG, standing mask", convert<ZAVO_PIC_APNG>, read_data_file("files/mask-standing.zerf")},
      {"PNG sequence", convert_to_sequence, first_frames("files/mask-standing.zerf", 2)},
      {"GIF, palettes by frame, mask", convert<ZAVO_PIC_GIF>, read_data_file("files/mask.zerf")},
      {"GIF, mask in layers", convert<ZAVO_PIC_GIF>, read_data_file("files/mask-progressive.zerf")},
      {"GIF, standing mask", convert<ZAVO_PIC_GIF>, read_data_file("files/mask-standing.zerf")},
      {"GIF, global palette, reduced", convert<ZAVO_PIC_GIF, 2, 50>, first_frames("files/animation.zerf", 2)},
      {"GIF, the file's palette", convert<ZAVO_PIC_GIF>, first_frames("files/palette.zerf", 2)},
      {"ZOLK", convert_zolk, read_data_file("files/odd.zolk")},
  };
  for (const ConverterJob& job : jobs) {
    fail_each_allocation_of(job, [](const Outcome& outcome, const Outcome& undisturbed) {
      SCOPED_TRACE(testing::Message() << "code " << outcome.code);
      if (outcome.code == ZAVO_OK) {
        EXPECT_EQ(outcome.checksum, undisturbed.checksum);
      } else {
        EXPECT_TRUE(is_documented(outcome.code));
      }
    });
  }
}

// Whatever a failure leaves behind in the process, the open lock above all, must not trouble the next call.
TEST(AllocationFailure, ConverterWorksAgainAfterAFailure) {
  const ConverterJob jobs[] = {
      {"animated PNG", convert<ZAVO_PIC_APNG>, first_frames("files/mask-standing.zerf", 2)},
      {"ZOLK", convert_zolk, read_data_file("files/odd.zolk")},
  };
  for (const ConverterJob& job : jobs) {
    fail_each_allocation_of(job, [&](const Outcome&, const Outcome& undisturbed) {
      const Outcome again = job.run(job.file);
      EXPECT_EQ(again.code, ZAVO_OK);
      EXPECT_EQ(again.checksum, undisturbed.checksum);
    });
  }
}

}  // namespace
}  // namespace zavo::test
