/*
 * Turns CPUID answers into a feature word and keeps it after the first request. Decoding takes the
 * CPUID function as a parameter, so it can also run on the answers of another processor. AVX2 is
 * tracked apart from the word, because it can be switched off and also depends on the operating
 * system. On other architectures the stubs report no features.
 */
#include "platform/cpu.h"

#include <atomic>
#include <cstring>

#if ZAVO_ARCH_X86
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace zavo {
namespace {

constexpr uint32_t kLeafVendor = 0;
constexpr uint32_t kLeafFeatures = 1;
constexpr uint32_t kLeafStructuredFeatures = 7;
constexpr uint32_t kLeafExtendedRange = 0x80000000;
constexpr uint32_t kLeafExtendedFeatures = 0x80000001;

struct Registers {
  uint32_t eax, ebx, ecx, edx;
};

// Returns the whole mask, so one register bit can set several flag bits, as with `kCpuCmov`.
constexpr uint32_t if_bit(uint32_t reg, int bit, uint32_t flags) { return reg >> bit & 1 ? flags : 0; }

bool is_in_order_core(const Registers& vendor, uint32_t signature) {
  // CPUID spells the vendor in the order EBX, EDX, ECX. The comparison covers 12 bytes, without
  // the literal's terminator.
  const uint32_t name[] = {vendor.ebx, vendor.edx, vendor.ecx};
  const uint32_t family = (signature >> 8 & 0xF) + (signature >> 20 & 0xFF);
  // The extended model forms the upper four bits: signature 0x106C2 gives family 6 and model 0xC +
  // 0x10 = 28.
  const uint32_t model = (signature >> 4 & 0xF) + (signature >> 12 & 0xF0);
  return std::memcmp(name, "GenuineIntel", sizeof name) == 0 && family == 6 && model == 28;
}

// Threads that meet here at the first call all store the same word.
constinit std::atomic<uint32_t> cached_flags = 0;
constinit std::atomic<bool> flags_known = false;

enum class Support { kUnknown, kAbsent, kPresent };
constinit std::atomic<Support> avx2_support = Support::kUnknown;

#if ZAVO_ARCH_X86
// The operating system must also save the wide registers, which XCR0 tells.
[[gnu::target("xsave")]] bool detect_avx2() {
  constexpr uint32_t kOsxsaveAndAvx = bit_OSXSAVE | bit_AVX;
  constexpr uint32_t kXmmAndYmmState = 0x6;
  Registers r{};
  // The order matters: reading XCR0 without OSXSAVE is an illegal instruction. The last query
  // overwrites `r`, so EBX is that of leaf 7.
  return __get_cpuid(kLeafFeatures, &r.eax, &r.ebx, &r.ecx, &r.edx) &&
         (r.ecx & kOsxsaveAndAvx) == kOsxsaveAndAvx && (_xgetbv(0) & kXmmAndYmmState) == kXmmAndYmmState &&
         __get_cpuid_count(kLeafStructuredFeatures, 0, &r.eax, &r.ebx, &r.ecx, &r.edx) && r.ebx & bit_AVX2;
}
#else
bool detect_avx2() { return false; }
#endif

}  // namespace

uint32_t cpu_decode_features(decltype(&cpu_cpuid) cpuid) {
  const auto query = [cpuid](uint32_t leaf) {
    Registers answer;
    cpuid(leaf, &answer.eax, &answer.ebx, &answer.ecx, &answer.edx);
    return answer;
  };
  const Registers vendor = query(kLeafVendor);
  // The comparison is signed, so a highest leaf of 0x80000000 or more counts as negative and
  // offers nothing.
  const auto offers = [&](int32_t leaf) { return static_cast<int32_t>(vendor.eax) >= leaf; };

  uint32_t flags = 0;
  if (offers(kLeafFeatures)) {
    const Registers r = query(kLeafFeatures);
    flags |= if_bit(r.edx, 15, kCpuCmov) | if_bit(r.edx, 23, kCpuMmx) | if_bit(r.edx, 25, kCpuMmxExt);
    if (is_in_order_core(vendor, r.eax)) flags |= kCpuInOrder;
  }
  if (offers(kLeafStructuredFeatures)) {
    const uint32_t ebx = query(kLeafStructuredFeatures).ebx;
    // The inner test sits in the mask of the outer one, so BMI2 is reported only together with
    // BMI1.
    flags |= if_bit(ebx, 3, kCpuBmi1 | if_bit(ebx, 8, kCpuBmi2));
  }
  if (query(kLeafExtendedRange).eax >= kLeafExtendedFeatures) {
    const uint32_t edx = query(kLeafExtendedFeatures).edx;
    flags |= if_bit(edx, 22, kCpuMmxExt) | if_bit(edx, 23, kCpuMmx) | if_bit(edx, 30, kCpu3dNowExt) |
             if_bit(edx, 31, kCpu3dNow);
  }
  return flags;
}

uint32_t cpu_detect_x86() { return cpu_has_cpuid() ? cpu_decode_features(cpu_cpuid) : 0; }

uint32_t cpu_get_flags() {
  if (!flags_known) {
    // The word is stored before `flags_known`, so a thread that sees true also sees the word. Zero
    // could not mark it as missing, since it is a valid result.
    cached_flags = cpu_detect_x86();
    flags_known = true;
  }
  return cached_flags;
}

bool cpu_has_avx2() {
  if (avx2_support == Support::kUnknown) avx2_support = detect_avx2() ? Support::kPresent : Support::kAbsent;
  return avx2_support == Support::kPresent;
}

// Allowing goes back to `kUnknown`, so the next query asks the processor and cannot claim AVX2
// where it is absent.
void cpu_allow_avx2(bool allowed) { avx2_support = allowed ? Support::kUnknown : Support::kAbsent; }

#if ZAVO_ARCH_X86

// In 32-bit code the intrinsic first tries to toggle the ID flag of EFLAGS.
bool cpu_has_cpuid() { return __get_cpuid_max(kLeafVendor, nullptr) != 0; }

void cpu_cpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx) {
  // Subleaf 0 is set explicitly because leaf 7 reads it from ECX.
  __cpuid_count(leaf, 0, *eax, *ebx, *ecx, *edx);
}

[[gnu::target("mmx")]] void cpu_emms() { _mm_empty(); }

#else

bool cpu_has_cpuid() { return false; }

void cpu_cpuid(uint32_t /*leaf*/, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx) {
  *eax = *ebx = *ecx = *edx = 0;
}

void cpu_emms() {}

#endif

}  // namespace zavo
