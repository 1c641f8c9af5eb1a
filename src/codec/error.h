// Results of the framework and the H.265 decoder: 0 or a count on success, one of these on failure.
#pragma once

namespace zavo {

inline constexpr int kErrGeneric = -1;
inline constexpr int kErrNoMemory = -12;
inline constexpr int kErrInvalidArgument = -22;
inline constexpr int kErrPixelFormat = -40;
inline constexpr int kErrInvalidData = static_cast<int>(0xBEBBB1B7);
inline constexpr int kErrUnsupported = static_cast<int>(0xBAA8BEB0);

}  // namespace zavo

// The one way to pass a failure up: returns a negative result, and goes on after any other.
#define ZAVO_TRY(call)                                                  \
  do {                                                                  \
    if (const int zavo_result = (call); zavo_result < 0) [[unlikely]] { \
      return zavo_result;                                               \
    }                                                                   \
  } while (false)
