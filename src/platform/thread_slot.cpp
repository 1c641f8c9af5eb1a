#include "platform/thread_slot.h"

#ifdef _WIN32

#include <windows.h>

#include <atomic>

namespace zavo {
namespace {

// GCC's thread_local on Windows allocates on first use and aborts if that fails, so the slot is the
// system's. It is taken on first use and kept for the life of the process.
std::atomic<DWORD> slot_index{TLS_OUT_OF_INDEXES};

DWORD index() {
  DWORD index = slot_index.load();
  if (index != TLS_OUT_OF_INDEXES) return index;
  const DWORD taken = TlsAlloc();
  if (taken == TLS_OUT_OF_INDEXES) return taken;
  // Another thread may have been first.
  if (!slot_index.compare_exchange_strong(index, taken)) TlsFree(taken);
  return slot_index.load();
}

}  // namespace

bool set_thread_slot(void* value) {
  const DWORD slot = index();
  return slot != TLS_OUT_OF_INDEXES && TlsSetValue(slot, value);
}

void* thread_slot() {
  const DWORD slot = slot_index.load();
  return slot == TLS_OUT_OF_INDEXES ? nullptr : TlsGetValue(slot);
}

}  // namespace zavo

#else

namespace zavo {
namespace {

// Initial-exec keeps the pointer in the block that each thread gets when it starts. In a library that a host
// opens with dlopen, the dynamic model would allocate it on each thread's first use, and glibc ends the
// process when that fails; this way the room comes from what glibc keeps aside, or the library fails to open.
[[gnu::tls_model("initial-exec")]] constinit thread_local void* slot = nullptr;

}  // namespace

bool set_thread_slot(void* value) {
  slot = value;
  return true;
}

void* thread_slot() { return slot; }

}  // namespace zavo

#endif
