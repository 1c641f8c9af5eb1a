#pragma once

#include <string>

#include "support/bytes.h"

namespace zavo::test {

// The RFC 1321 digest, as 32 hexadecimal digits.
std::string md5_hex(ByteView message);

}  // namespace zavo::test
