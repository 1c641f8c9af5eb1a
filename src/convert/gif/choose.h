#pragma once

namespace zavo {

// The conditional operator without its branch, which would keep a loop from vectorising.
template <class T>
constexpr T choose(bool condition, T yes, T no) {
  return static_cast<T>(no ^ ((yes ^ no) & -T{condition}));
}

}  // namespace zavo
