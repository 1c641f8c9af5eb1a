// What the fuzzers do with an input. The tests replay findings through the same functions.
//
// An input is a file as it stands, so the corpus serves as seeds. Its last bytes double as the source of the
// host's choices. Each target reads every byte that it is handed, and aborts on an undocumented code.
#pragma once

#include <cstdint>
#include <span>

namespace zavo::fuzz {

using Input = std::span<const uint8_t>;

// Larger pictures only slow a fuzzer down.
inline constexpr int64_t kMaxPixels = 1 << 17;

// A decoder object: format, piece sizes, flags, queries, rewinds and refusals.
void decoder(Input input);

// One of the ZERF converters, with its options.
void converters(Input input);

void zolk(Input input);

// Annex-B bytes straight into the stream decoder, a picture at a time.
void stream(Input input);

}  // namespace zavo::fuzz
