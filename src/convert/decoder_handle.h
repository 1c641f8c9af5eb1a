// The converters use the container decoder as any host does: through its exports.
#pragma once

#include <memory>

#include "zavo/zavo.h"

namespace zavo {

struct DecoderUninit {
  void operator()(ZavoDecoder* decoder) const { zavo_dec_uninit_4(decoder); }
};
using DecoderHandle = std::unique_ptr<ZavoDecoder, DecoderUninit>;

// Asks for a ZAVO_OPTION_..., with `input` for those that take one. Returns ZAVO_OK or the query's code.
template <class T>
[[nodiscard]] int query_option(ZavoDecoder* decoder, int option, T* answer, const int* input = nullptr) {
  int err = ZAVO_OK;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): one answer is a pointer
  const int result = zavo_dec_get_option_4(decoder, option, static_cast<void*>(answer), sizeof(T), input,
                                           input ? sizeof(int) : 0, &err);
  return result == 0 ? ZAVO_OK : err;
}

}  // namespace zavo
