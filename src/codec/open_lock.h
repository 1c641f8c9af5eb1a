// The library's only lock: decoders are opened one at a time.
#pragma once

#include <atomic>

#include "platform/lock.h"

namespace zavo {

enum class LockOperation { kObtain = 1, kRelease = 2 };

// The cell gets its critical section at the first kObtain and keeps it for good, so that nothing has to run
// when the library is loaded or unloaded.
[[nodiscard]] int codec_default_lock_manager(std::atomic<CriticalSection*>* cell, LockOperation operation);

// Waits for other threads; refuses the thread that already holds the lock with kErrInvalidArgument.
[[nodiscard]] int codec_open_lock();
int codec_open_unlock();

}  // namespace zavo
