/*
 * Drives the library with arbitrary bytes and aborts when a result is not one that the caller may
 * expect. The input plays two parts: it is the data to decode, and its tail, through Choices,
 * settles options, sizes and refusals, so the same input repeats the same decisions. Results pass
 * through helpers that check the code and read the returned pixels or image bytes, which exposes
 * uninitialised memory to a checker. The decoder and converter targets first turn away headers of
 * huge pictures, while the stream target cuts its input into single pictures and finally drains
 * the decoder.
 */
#include "targets.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "codec/stream_decoder.h"
#include "zavo/zavo.h"

namespace zavo::fuzz {
namespace {

// Goes round the last bytes of the input.
class Choices {
 public:
  // Keeps a view, not a copy, so the input's bytes must outlive this object. Narrowing the
  // caller's span later does not move the view.
  explicit Choices(Input input) : bytes_(input.last(std::min<size_t>(input.size(), 16))) {}

  // Gives 0 to count - 1 and uses up one byte: 200 with a count of 14 gives 200 % 14 = 4. One byte
  // cannot reach past 255, so a count above 256 would leave values out.
  int below(int count) { return bytes_.empty() ? 0 : bytes_[next_++ % bytes_.size()] % count; }

 private:
  Input bytes_;
  size_t next_ = 0;
};

void require(bool holds) {
  // Unlike assert, this still works when NDEBUG is defined.
  if (!holds) std::abort();
}

void require_one_of(int code, std::initializer_list<int> codes) {
  require(std::ranges::count(codes, code) > 0);
}

// A memory checker reports uninitialised bytes only once a branch depends on them.
void read_bytes(const uint8_t* bytes, size_t count) {
  // Being volatile, the write cannot be optimised away, and so the branch on the sum stays.
  static volatile bool sink;
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  if (sum == 0) sink = !sink;
}

void read_frame(const ZavoFrame& frame) {
  // Packed formats stop after plane 0, as plane 1 is null. In YUV420 the two chroma planes have
  // half the rows, exactly, since heights are even.
  for (int plane = 0; plane < 3 && frame.plane[plane]; ++plane) {
    read_bytes(frame.plane[plane],
               size_t{1} * frame.stride[plane] * (plane == 0 ? frame.height : frame.height / 2));
  }
}

// Peeks at the header's fields, and leaves its validity to the library.
bool declares_huge_picture(Input file) {
  constexpr size_t kWidthAt = 7, kHeightAt = 9;
  const auto field = [&](size_t at) { return int64_t{file[at]} << 8 | file[at + 1]; };
  // The fields are big-endian and end at byte 10, so shorter input counts as not huge. 512 by 256
  // is 131072, equal to kMaxPixels, and still passes.
  return file.size() > kHeightAt + 1 && field(kWidthAt) * field(kHeightAt) > kMaxPixels;
}

int receive_frame(void* user, ZavoFrame* frame) {
  read_frame(*frame);
  // `user` is the Choices object of the decoder target, so draws made here shift those that follow
  // there. A refusal fails the running call, and the next one delivers this frame again.
  const bool refuse = static_cast<Choices*>(user)->below(8) == 0;
  if (refuse) std::fill_n(frame->plane[0], frame->stride[0] * frame->height, 0x5A);
  return refuse;
}

void query(ZavoDecoder* dec, Choices& choices) {
  // Gives -1 to 12, which takes in undefined options on both sides and the gap at 10. The argument
  // runs from -1 to 38 and serves as frame index or quality mode.
  const int option = choices.below(14) - 1;
  const int argument = choices.below(40) - 1;
  // Eight bytes hold the palette's pointer as well as the int32_t answers.
  int64_t answer = 0;
  int err = 0;
  zavo_dec_get_option_4(dec, option, &answer, sizeof answer, &argument, sizeof argument, &err);
  require_one_of(
      err, {ZAVO_OK, ZAVO_ERR_NO_MEMORY, ZAVO_ERR_INVALID_DATA, ZAVO_ERR_NEED_MORE_DATA, ZAVO_ERR_OTHER});
}

void feed(ZavoDecoder* dec, Input piece, int flags) {
  const std::vector<uint8_t> copy(piece.begin(), piece.end());  // so that a read beyond the piece shows
  ZavoFrame* frame = nullptr;
  int err = 0;
  const int result =
      zavo_dec_decode_buffer_4(dec, copy.data(), static_cast<int>(copy.size()), flags, &frame, &err);
  // ZAVO_ERR_NEED_MORE_DATA is left out because this call reports an incomplete header as
  // ZAVO_ERR_OTHER.
  require_one_of(err, {ZAVO_OK, ZAVO_ERR_NO_MEMORY, ZAVO_ERR_INVALID_DATA, ZAVO_ERR_OTHER});
  require(result == (err == ZAVO_OK ? 0 : -1));
  if (frame) read_frame(*frame);
}

void release_image(uint8_t* image, int size) {
  read_bytes(image, size);
  std::free(image);
}

int convert_to_sequence(Input file) {
  int count = 0;
  uint8_t** images = nullptr;
  int* sizes = nullptr;
  const int code = zavo_dec_zavo2picSeq_4(file.data(), static_cast<int>(file.size()), &count, &images, &sizes,
                                          ZAVO_PIC_PNG);
  if (code != ZAVO_OK) return code;
  for (int i = 0; i < count; ++i) release_image(images[i], sizes[i]);
  std::free(static_cast<void*>(images));
  std::free(sizes);
  return code;
}

int convert_to_picture(Input file, int type, Choices& choices) {
  // The ranges overshoot on purpose of coverage: sizes from -8 to 247, and -12 to 11 frames of
  // every ten where 0 to 9 have a meaning. Braces fix the order of the draws from left to right.
  const ZavoGifOptions gif = {choices.below(256) - 8, choices.below(256) - 8, choices.below(24) - 12};
  const int mode = type == ZAVO_PIC_GIF ? choices.below(4) - 1 : choices.below(128) - 1;
  const ZavoPicOptions options = {type, 0, mode, choices.below(2), sizeof gif, &gif};
  int size = 1 << 20;
  auto* image = static_cast<uint8_t*>(std::malloc(size));
  const int code = zavo_dec_zavo2pic_4(file.data(), static_cast<int>(file.size()), image, &size, options);
  // After ZAVO_ERR_BUFFER_TOO_SMALL, size is what would be needed and exceeds the block, so bytes
  // are read only after ZAVO_OK.
  release_image(image, code == ZAVO_OK ? size : 0);
  return code;
}

// Up to the first parameter set or first slice segment that follows a slice segment.
Input first_payload(Input data) {
  constexpr int kVps = 32, kPps = 34;
  bool has_slice = false;
  for (size_t at = 0; at + 5 < data.size(); ++at) {
    if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
    // The HEVC unit type sits above the lowest bit of the first header byte: 0x40 gives 32, a VPS.
    // For a slice, the top bit after the two header bytes marks the first segment of a picture.
    const int type = data[at + 3] >> 1;
    const bool opens_picture = type < kVps ? data[at + 5] >> 7 : type <= kPps;
    // Parameter sets ahead of the first slice stay with it. As a slice must come earlier, `at` is
    // above 0 here, so the result is never empty for non-empty data and the loop in stream
    // advances.
    if (has_slice && opens_picture) return data.first(at);
    has_slice |= type < kVps;
  }
  return data;
}

// No size is expected, so a picture is refused; it is then converted at the size that it has.
int decode_payload(StreamDecoder* sd, Input payload, Conversion conversion) {
  uint8_t unused = 0;
  int err = kStreamOk;
  require(stream_decoder_decode_to_buffer(sd, payload, &unused, 0, 0, conversion, &err) < 0);
  // kStreamBadOutput is the one error that means a picture is there and only its size was refused.
  if (err != kStreamBadOutput) return err;
  const size_t pixels = size_t{1} * sd->picture->width * sd->picture->height;
  std::vector<uint8_t> out(4 * pixels);
  stream_decoder_convert(sd, out.data(), conversion);
  read_bytes(out.data(), out.size());
  return kStreamOk;
}

}  // namespace

void decoder(Input input) {
  if (declares_huge_picture(input)) return;
  constexpr int kFormats[] = {ZAVO_FORMAT_RGBA,   ZAVO_FORMAT_RGBA, ZAVO_FORMAT_RGBA,     ZAVO_FORMAT_YUV420,
                              ZAVO_FORMAT_YUV420, ZAVO_FORMAT_BGRA, ZAVO_FORMAT_24_BIT_1, -1};
  constexpr int kCalls = 12;
  Choices choices(input);
  const int format = kFormats[choices.below(std::size(kFormats))];
  ZavoDecoder* dec = zavo_dec_init_4(format, choices.below(2) ? receive_frame : nullptr, &choices, nullptr);
  for (int call = 0; call < kCalls; ++call) {
    // The first nine calls ask for 1 to 32768 bytes, in powers of two. The tenth takes all that is
    // left, and the last two bring nothing, so they only work on bytes already held.
    const size_t wanted = call < kCalls - 3 ? size_t{1} << choices.below(16) : input.size();
    const Input piece = input.first(std::min(wanted, input.size()));
    input = input.subspan(piece.size());
    feed(dec, piece, choices.below(4));
    query(dec, choices);
    if (choices.below(16) == 0) zavo_dec_rewind_buffer_4(dec);
  }
  // Without flags, this decodes complete frames that earlier calls left waiting.
  feed(dec, {}, 0);
  zavo_dec_uninit_4(dec);
}

void converters(Input input) {
  if (declares_huge_picture(input)) return;
  Choices choices(input);
  const int choice = choices.below(8);  // GIF has the most code of our own, and gets half of the runs
  // 0 to 2 select JPEG, PNG and APNG, 3 to 6 are all capped to GIF, and 7 makes the sequence.
  const int code = choice == 7 ? convert_to_sequence(input)
                               : convert_to_picture(input, std::min<int>(choice, ZAVO_PIC_GIF), choices);
  require_one_of(
      code, {ZAVO_OK, ZAVO_ERR_FAILED, ZAVO_ERR_NO_MEMORY, ZAVO_ERR_INVALID_DATA, ZAVO_ERR_NEED_MORE_DATA,
             ZAVO_ERR_BUFFER_TOO_SMALL, ZAVO_ERR_FRAME_COUNT, ZAVO_ERR_OTHER});
}

void zolk(Input input) {
  uint8_t* jpeg = nullptr;
  int size = 0;
  // The quality runs from -30 to 129, past both ends of 0 to 100.
  const int result = zavo_dec_zolk2jpg_4(input.data(), static_cast<int>(input.size()), &jpeg, &size,
                                         Choices(input).below(160) - 30);
  require(result == (jpeg ? ZAVO_OK : ZAVO_ERR_FAILED));
  release_image(jpeg, size);
}

void stream(Input input) {
  Choices choices(input);
  int err = kStreamOk;
  const StreamDecoderHandle sd(stream_decoder_create_default(1, 1, &err));
  const auto conversion = Conversion(choices.below(4));
  const bool drain_at_once = choices.below(2);
  while (!input.empty()) {
    const Input payload = first_payload(input);
    input = input.subspan(payload.size());
    const std::vector<uint8_t> copy(payload.begin(), payload.end());
    if (decode_payload(sd.get(), copy, conversion) == kStreamNoPicture && drain_at_once) {
      // An empty payload asks for a picture that the decoder still holds. Whether this happens
      // between payloads or only in the final loop depends on the input.
      decode_payload(sd.get(), {}, conversion);
    }
  }
  while (decode_payload(sd.get(), {}, conversion) == kStreamOk) continue;
}

}  // namespace zavo::fuzz
