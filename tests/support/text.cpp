/*
 * Builds text by appending randomly chosen pieces until it holds at least n bytes, then cuts it to
 * n, so the last piece, even an escape, may end midway. One seeded generator drives every choice,
 * so adding or removing a draw changes all the text after it.
 */
#include "tests/support/text.h"

#include <random>

namespace quorlin_test {

std::string MixedText(size_t n, uint32_t seed) {
  static const char kHex[] = "0123456789abcdefABCDEF";
  static const char kWordChars[] =
      "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789!#$&*,-./:;<=>?@[]_{}~";
  static const char *const kMalformed[] = {"%", "%g1", "%U0041", "%u12", "%4", "%%"};
  std::mt19937 random(seed);
  auto pick = [&](uint32_t bound) { return static_cast<uint32_t>(random() % bound); };
  auto hex_byte = [&](std::string &out) {
    out += kHex[pick(22)];
    out += kHex[pick(22)];
  };
  std::string text;
  while (text.size() < n) {
    const uint32_t kind = pick(100);
    if (kind < 45) {
      for (uint32_t i = 0, length = 1 + pick(12); i < length; ++i) {
        // The minus 1 leaves out the terminating null.
        text += kWordChars[pick(sizeof kWordChars - 1)];
      }
    } else if (kind < 55) {
      text += " \t\r"[pick(3)];
    } else if (kind < 63) {
      text += '\n';
    } else if (kind < 68) {
      text += "\"'()+`\x7f\x01\xe9\xff"[pick(10)];
    } else if (kind < 78) {
      text += '%';
      hex_byte(text);
    } else if (kind < 82) {
      text += "%u";
      hex_byte(text);
      hex_byte(text);
    } else if (kind < 86) {
      // A first decoding turns %250a into %0a, and a second turns that into a line feed.
      text += pick(2) == 0 ? "%250a" : "%2541";
    } else if (kind < 90) {
      text += "%0a";
    } else if (kind < 95) {
      text += kMalformed[pick(6)];
    } else {
      text.append(200 + pick(200), static_cast<char>('a' + pick(26)));
    }
  }
  text.resize(n);
  return text;
}

}  // namespace quorlin_test
