#include "codec/open_lock.h"

#include <cstdlib>
#include <utility>

#include "codec/mem.h"
#include "platform/atomic.h"

namespace zavo {
namespace {

constinit std::atomic<CriticalSection*> open_section = nullptr;
constinit bool open_in_progress = false;  // guarded by open_section

int manage_open_section(LockOperation operation) {
  return codec_default_lock_manager(&open_section, operation) == 0 ? 0 : kErrGeneric;
}

}  // namespace

int codec_default_lock_manager(std::atomic<CriticalSection*>* cell, LockOperation operation) {
  if (operation == LockOperation::kRelease) {
    cell->load()->unlock();
    return 0;
  }
  if (!cell->load()) {
    CriticalSection* section = mem_new<CriticalSection>().release();
    if (!section) return kErrNoMemory;
    if (!install_if_empty(*cell, section)) MemDelete()(section);  // another thread came first
  }
  cell->load()->lock();
  return 0;
}

int codec_open_lock() {
  ZAVO_TRY(manage_open_section(LockOperation::kObtain));
  if (!std::exchange(open_in_progress, true)) return 0;
  manage_open_section(LockOperation::kRelease);
  return kErrInvalidArgument;
}

int codec_open_unlock() {
  if (!std::exchange(open_in_progress, false)) std::abort();
  return manage_open_section(LockOperation::kRelease);
}

}  // namespace zavo
