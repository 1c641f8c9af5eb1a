// One pointer of each thread's own, for code that a library calls back with no context of ours.
#pragma once

namespace zavo {

// Setting the slot takes no memory on Linux, where it comes with the thread. Windows may have to make room
// for it on a thread's first use; then this returns false, and the slot is unchanged.
[[nodiscard]] bool set_thread_slot(void* value);
void* thread_slot();

}  // namespace zavo
