// Hosts are compiled against these layouts, so they must never change.
#include "zavo/zavo.h"

namespace {

constexpr bool kPointersAre32Bit = sizeof(void*) == 4;

static_assert(sizeof(ZavoFrame) == (kPointersAre32Bit ? 52 : 72));
static_assert(sizeof(ZavoPicOptions) == (kPointersAre32Bit ? 24 : 32));
static_assert(sizeof(ZavoGifOptions) == 12);
static_assert(sizeof(ZerfInfo) == 44);

}  // namespace
