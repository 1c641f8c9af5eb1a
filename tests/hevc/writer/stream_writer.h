// Builds an H.265 stream picture by picture, together with the samples that it must decode to.
#pragma once

#include <deque>

#include "hevc/writer/painters.h"

namespace zavo::test::h265 {

struct CodedPicture {
  Bytes payload() const { return join({parameter_sets, join(segments)}); }

  Bytes parameter_sets;  // those that changed since the picture before
  std::vector<Bytes> segments;
  Picture model;
};

class StreamWriter {
 public:
  explicit StreamWriter(uint32_t seed = 1) : dice_(seed) {}

  // Codes a picture under `sps` and `pps` as they are now. Every CTB gets random SAO if the SPS allows it.
  CodedPicture& add(const PictureHeader& header = {}, const Painter& paint = noise(),
                    const std::vector<Slice>& slices = {{}});

  Sps sps;
  Pps pps;
  std::deque<CodedPicture> pictures;

 private:
  Bytes changed_parameter_sets();
  std::vector<Reference> reference_list(const PictureHeader& header, const Slice& slice, int list) const;

  Dice dice_;
  Bytes sent_sps_;
  Bytes sent_pps_;
};

// A picture that follows an IDR picture and uses the short-term references with these POCs.
PictureHeader trailing(int poc, std::vector<int> references = {});

}  // namespace zavo::test::h265
