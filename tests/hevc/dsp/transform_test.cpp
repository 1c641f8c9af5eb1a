/*
 * Checks the transform kernels in dsp_ against slow reference formulas, mostly on random blocks.
 * random_block draws coefficients, textbook_transform works out the answer from the matrix that a
 * factor function describes, and the kernel then has to produce the same block. The kernels work
 * in place, so a test computes its expected result, or keeps the source, before the call.
 */
#include "hevc/dsp/kernel_fixture.h"

namespace zavo::test {
namespace {

struct alignas(16) Coeffs {
  int16_t values[32 * 32] = {};
  bool operator==(const Coeffs&) const = default;
};

// transMatrix (8.6.4.2) is a cosine, with these integers for its first quarter turn.
int dct_factor(int size, int basis, int position) {
  constexpr int kCosine[33] = {64, 90, 90, 90, 89, 88, 87, 85, 83, 82, 80, 78, 75, 73, 70, 67, 64,
                               61, 57, 54, 50, 46, 43, 38, 36, 31, 25, 22, 18, 13, 9,  4,  0};
  // In steps of 1/128 of a turn. Size 4, basis 1, position 2 gives 8 * 5 = 40, past the quarter
  // turn at 32, so the factor is -kCosine[24] = -36. Only basis 0 reaches entry 0, which is why
  // that holds 64 and not the cosine's peak.
  int angle = basis * 32 / size * (2 * position + 1) % 128;
  if (angle > 64) angle = 128 - angle;
  return angle > 32 ? -kCosine[64 - angle] : kCosine[angle];
}

// Takes a size only to have the signature that textbook_transform calls.
int dst_factor(int /*size*/, int basis, int position) {
  constexpr int kMatrix[4][4] = {{29, 55, 74, 84}, {74, 74, 0, -74}, {84, -29, -74, 55}, {55, -84, 74, -29}};
  return kMatrix[basis][position];
}

// Two matrix products, each of which also transposes.
Coeffs textbook_transform(Coeffs block, int size, int (*factor)(int, int, int)) {
  for (const int shift : {7, 12}) {
    const Coeffs in = block;
    for (int i = 0; i < size * size; ++i) {
      int sum = 1 << (shift - 1);
      for (int k = 0; k < size; ++k) sum += factor(size, k, i % size) * in.values[k * size + i / size];
      // The clamp belongs inside the loop: the first pass must saturate to 16 bits before the
      // second reads it.
      block.values[i] = std::clamp(sum >> shift, INT16_MIN, INT16_MAX);
    }
  }
  return block;
}

class Transform : public KernelTest {
 protected:
  // Of any density and magnitude. Half have the signs that drive one residual as far as it can go, which
  // finds the edge of the kernels' fast path.
  Coeffs random_block(int size, int columns, int rows) {
    Coeffs block;
    // limit is at most 32768, so -limit and limit - 1 still fit in 16 bits.
    const int limit = between(1, 1 << between(0, 15)), one_in = 1 << between(0, 5);
    const bool worst_signs = between(0, 1);
    const int x0 = between(0, size - 1), y0 = between(0, size - 1);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        // Makes each term at (x0, y0) negative or zero: a negative factor meets limit - 1, any
        // other meets -limit. The terms then add up without cancelling.
        const int worst = dct_factor(size, x, x0) * dct_factor(size, y, y0) < 0 ? limit - 1 : -limit;
        if (between(1, one_in) == 1) {
          block.values[y * size + x] = worst_signs ? worst : between(-limit, limit - 1);
        }
      }
    }
    return block;
  }
};

TEST_F(Transform, MatchesTheMatrixProduct) {
  for (int round = 0; round < 6000; ++round) {
    const int index = round % kTransformSizes, size = 4 << index;
    const int columns = 4 * between(1, size / 4), rows = 4 * between(1, size / 4);
    Coeffs block = random_block(size, columns, rows);
    const Coeffs expected = textbook_transform(block, size, dct_factor);
    dsp_.idct[index](block.values, columns, rows);
    ASSERT_TRUE(block == expected) << "size " << size << ", " << columns << " x " << rows << ", round "
                                   << round;
  }
}

TEST_F(Transform, DstDcAndSkipMatchTheirFormulas) {
  for (int round = 0; round < 1000; ++round) {
    const Coeffs source = random_block(4, 4, 4);
    Coeffs block = source;
    dsp_.idst_4x4(block.values);
    ASSERT_TRUE(block == textbook_transform(source, 4, dst_factor));

    block = source;
    dsp_.transform_skip(block.values, 2);
    // A division by 32 that rounds halves up: 16 becomes 4096 >> 12 = 1, and -16 becomes 0.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(block.values[i], (source.values[i] * 128 + 2048) >> 12);

    const int index = round % kTransformSizes;
    block = {{source.values[0]}};
    const Coeffs expected = textbook_transform(block, 4 << index, dct_factor);
    dsp_.idct_dc[index](block.values);
    ASSERT_TRUE(block == expected);
  }
}

TEST_F(Transform, ResidualsSaturate) {
  for (int round = 0; round < 100; ++round) {
    const int index = between(0, kTransformSizes - 1), size = 4 << index;
    Coeffs residual = random_block(size, size, size);
    // Forces both ends of the clip in every round: whatever the samples were, the first becomes
    // 255 and the second 0.
    residual.values[0] = INT16_MAX;
    residual.values[1] = INT16_MIN;
    TestPlane plane = random_plane(), expected = plane;
    for (int i = 0; i < size * size; ++i) {
      uint8_t& sample = expected.at(i % size, i / size);
      sample = clip_sample(sample + residual.values[i]);
    }
    dsp_.add_residual[index](plane.origin(), residual.values, TestPlane::kStride);
    ASSERT_TRUE(plane == expected) << "size " << size;
  }
}

TEST_F(Transform, DpcmSumsAlongRowsOrColumns) {
  for (const bool vertical : {false, true}) {
    Coeffs block;
    std::fill_n(block.values, 16, 3);
    dsp_.residual_dpcm(block.values, 2, vertical);
    // Running sums of threes: entry 6 is 9 along its row and 6 down its column.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block.values[i], 3 * (1 + (vertical ? i / 4 : i % 4)));
  }
}

}  // namespace
}  // namespace zavo::test
