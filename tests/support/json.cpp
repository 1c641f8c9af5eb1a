/*
 * Parses JSON by recursive descent over a string_view that shrinks as text is consumed.
 * Parser::value picks the kind of value from its first character and calls itself for nested ones,
 * and accept and take do all the consuming. Running out of text throws in take, which also ends
 * the loops over an unclosed object or array.
 */
#include "support/json.h"

#include <stdexcept>

namespace zavo::test {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : rest_(text) {}

  Json value() {
    Json json;
    if (accept("{")) {
      while (!accept("}")) json.children.push_back(member());
    } else if (accept("[")) {
      while (!accept("]")) json.children.push_back(value());
    } else if (accept("\"")) {
      // Without a closing quote, find gives npos, which take rejects as longer than the text.
      json.text = take(rest_.find('"'));
      take(1);
    } else if (accept("true")) {
      json.number = 1;
    } else if (accept("false")) {
      json.number = 0;
    } else if (!accept("null")) {
      // Text that starts no known value yields an empty digit string, on which stoi throws.
      json.number = std::stoi(take(rest_.find_first_not_of("-0123456789")));
    }
    return json;
  }

 private:
  Json member() {
    const Json name = value();
    Json json = value();
    json.key = name.text;
    return json;
  }

  // Commas and colons carry no information in a well-formed text, so they count as space.
  bool accept(std::string_view token) {
    // The skipping stays in effect even when the token does not match, so the next accept starts
    // at the value itself.
    take(rest_.find_first_not_of(" \t\r\n,:"));
    if (!rest_.starts_with(token)) return false;
    take(token.size());
    return true;
  }

  std::string take(size_t count) {
    if (count > rest_.size()) throw std::runtime_error("the JSON text ends early");
    std::string taken(rest_.substr(0, count));
    rest_.remove_prefix(count);
    return taken;
  }

  std::string_view rest_;
};

}  // namespace

const Json& Json::operator[](std::string_view name) const {
  // Static, so that the returned reference stays valid and lookups can be chained through absent
  // members.
  static const Json absent;
  for (const Json& child : children) {
    if (child.key == name) return child;
  }
  return absent;
}

Json parse_json(std::string_view text) { return Parser(text).value(); }

}  // namespace zavo::test
