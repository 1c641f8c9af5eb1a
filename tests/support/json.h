// As much of JSON as cases.json uses: no fractions, and no escapes in strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavo::test {

struct Json {
  std::string key;            // of an object's member
  std::optional<int> number;  // true is 1 and false is 0
  std::string text;
  std::vector<Json> children;

  // An absent member reads like null: no number, no text, no children.
  const Json& operator[](std::string_view name) const;
};

// Throws on anything else.
Json parse_json(std::string_view text);

}  // namespace zavo::test
