// Mutual exclusion.
#pragma once

#include <mutex>

namespace zavo {

// Keeps other threads out, and lets the thread that holds it in again.
using CriticalSection = std::recursive_mutex;

}  // namespace zavo
