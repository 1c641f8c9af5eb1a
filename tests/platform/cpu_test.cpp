/*
 * Checks how CPUID answers are condensed into one word of feature flags. The first test puts an
 * invented processor in a global, which answer() reads for each leaf the decoder asks for, so its
 * results do not depend on the machine. The second calls cpu_get_flags from four threads and
 * compares each word with cpu_detect_x86.
 */
#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>

namespace zavo {
namespace {

struct Processor {
  const char* vendor = "GenuineIntel";
  uint32_t max_leaf = 7;
  uint32_t signature = 0;
  uint32_t leaf1_edx = 0;
  uint32_t leaf7_ebx = 0;
  uint32_t max_extended_leaf = 0x80000001;
  uint32_t extended_edx = 0;
};

Processor processor;

// Registers that carry nothing of interest are all ones, so that reading the wrong one shows.
void answer(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx) {
  *eax = *ebx = *ecx = *edx = ~0u;
  switch (leaf) {
    case 0:
      *eax = processor.max_leaf;
      // CPUID spreads the vendor's twelve characters over EBX, EDX and ECX, in that order: "Genu",
      // "ineI", "ntel".
      std::memcpy(ebx, processor.vendor, 4);
      std::memcpy(edx, processor.vendor + 4, 4);
      std::memcpy(ecx, processor.vendor + 8, 4);
      break;
    case 1:
      *eax = processor.signature;
      *edx = processor.leaf1_edx;
      break;
    case 7: *ebx = processor.leaf7_ebx; break;
    case 0x80000000: *eax = processor.max_extended_leaf; break;
    case 0x80000001: *edx = processor.extended_edx; break;
    default: ADD_FAILURE() << "leaf " << leaf;
  }
}

TEST(Cpu, CondensesCpuidIntoTheFeatureWord) {
  // Members that a case leaves out keep their defaults. Signature 0x106C2 has extended model 1 and
  // model 0xC, together 0x1C; 0x006C2 gives 0x0C and no flag.
  const std::pair<Processor, uint32_t> cases[] = {
      {{}, 0},
      {{.leaf1_edx = 1 << 15}, 0x1001000},
      {{.leaf1_edx = 1 << 23}, 0x1},
      {{.leaf1_edx = 1 << 25}, 0x2},
      {{.leaf1_edx = ~0u}, 0x1001003},
      {{.max_leaf = 0, .leaf1_edx = ~0u}, 0},
      {{.leaf7_ebx = 1 << 3}, 0x20000},
      {{.leaf7_ebx = 1 << 8}, 0},
      {{.leaf7_ebx = ~0u}, 0x60000},
      {{.max_leaf = 6, .leaf7_ebx = ~0u}, 0},
      {{.extended_edx = 1 << 22 | 1 << 30}, 0x22},
      {{.extended_edx = 1 << 23 | 1u << 31}, 0x5},
      {{.max_extended_leaf = 0x80000000, .extended_edx = ~0u}, 0},
      {{.signature = 0x106C2}, 0x10000000},
      {{.signature = 0x006C2}, 0},
      {{.vendor = "AuthenticAMD", .signature = 0x106C2}, 0},
  };
  for (const auto& c : cases) {
    // Must precede the decode, since answer() has no parameter to receive the case.
    processor = c.first;
    EXPECT_EQ(cpu_decode_features(answer), c.second) << "case " << &c - cases;
  }
}

TEST(CpuThreads, AllGetTheWordOfThisProcessor) {
  std::future<uint32_t> words[4];
  // Without launch::async, the call could be deferred to get() and run on this thread.
  for (auto& word : words) word = std::async(std::launch::async, cpu_get_flags);
  for (auto& word : words) EXPECT_EQ(word.get(), cpu_detect_x86());
  EXPECT_EQ((cpu_get_flags() & kCpuMmx) != 0, ZAVO_ARCH_X86);
}

}  // namespace
}  // namespace zavo
