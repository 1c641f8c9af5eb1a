// What the processor can do.
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#define ZAVO_ARCH_X86 1
#else
#define ZAVO_ARCH_X86 0
#endif

namespace zavo {

// Bits of the feature word.
inline constexpr uint32_t kCpuMmx = 0x1;
inline constexpr uint32_t kCpuMmxExt = 0x2;
inline constexpr uint32_t kCpu3dNow = 0x4;
inline constexpr uint32_t kCpu3dNowExt = 0x20;
inline constexpr uint32_t kCpuCmov = 0x1000 | 0x1000000;
inline constexpr uint32_t kCpuBmi1 = 0x20000;
inline constexpr uint32_t kCpuBmi2 = 0x40000;
inline constexpr uint32_t kCpuInOrder = 0x10000000;

// The feature word, computed on the first call. 0 on anything but x86.
uint32_t cpu_get_flags();
uint32_t cpu_detect_x86();

bool cpu_has_cpuid();
void cpu_cpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx);

// The feature word of the processor whose answers `cpuid` gives.
uint32_t cpu_decode_features(decltype(&cpu_cpuid) cpuid);

// Whether AVX2 code may run. It is no part of the feature word.
bool cpu_has_avx2();

// Tests turn this off, to run the portable kernels on a processor that has AVX2.
void cpu_allow_avx2(bool allowed);

// Gives the floating-point registers back after MMX code.
void cpu_emms();

}  // namespace zavo
