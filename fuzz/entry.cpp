// libFuzzer's way into the target that ZAVO_FUZZ_TARGET names.
#include <cstddef>

#include "codec/error.h"
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zavo::fuzz::ZAVO_FUZZ_TARGET({data, size});
  return 0;
}

// The linker puts this in front of image_check_size, so that an SPS of a huge picture is refused here and
// the library is built as it ships.
int real_check_size(int64_t width, int64_t height) asm("__real_" ZAVO_CHECK_SIZE_SYMBOL);
int small_check_size(int64_t width, int64_t height) asm("__wrap_" ZAVO_CHECK_SIZE_SYMBOL);

int small_check_size(int64_t width, int64_t height) {
  ZAVO_TRY(real_check_size(width, height));
  return width * height <= zavo::fuzz::kMaxPixels ? 0 : zavo::kErrInvalidArgument;
}
