// Makes chosen heap allocations fail, and finds leaks on every target, with or without a sanitizer.
#pragma once

#include <functional>

namespace zavo::test {

// Runs `scenario` with its first allocation failing, then its second, and so on until it needs no more. It
// must return false exactly when one failed, and free all that it allocated.
void for_each_failing_allocation(const std::function<bool()>& scenario);

}  // namespace zavo::test
