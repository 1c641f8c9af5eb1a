# Every 32-bit x86 build needs SSE2: without it libyuv silently loses its vector code, and doubles round as
# the x87 unit does. A 32-bit host aligns the stack to 4 bytes only.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
