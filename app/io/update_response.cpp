/*
 * Turns a server's answer into a version number or nothing. The status and content type are tested
 * first, and the body is parsed only when they pass.
 */
#include "app/io/update_response.h"

#include <charconv>

namespace orv {

bool UpdatePageAccepted(int status, std::string_view contentType) {
  return status == 200 && contentType.substr(0, 9) == "text/html";
}

std::optional<int> UpdateVersionOfBody(std::string_view body) {
  if (body.empty() || body.size() > UpdateBodyLimit) return std::nullopt;
  // One sign at most, then digits only; from_chars takes a minus but no plus.
  const bool sign = body.front() == '+' || body.front() == '-';
  const std::string_view digits = sign ? body.substr(1) : body;
  // "+3000" is parsed as "3000" while "-5" keeps its minus; "+-5" fails in the digit loop below.
  const std::string_view number = body.front() == '+' ? digits : body;
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  const char* end = number.data() + number.size();
  const auto [last, error] = std::from_chars(number.data(), end, value, 10);
  // 2147483648 passes the digit loop but overflows a 32-bit int, which from_chars reports as an
  // error.
  if (error != std::errc() || last != end) return std::nullopt;
  return value;
}

std::optional<int> UpdateVersion(int status, std::string_view contentType, std::string_view body) {
  if (!UpdatePageAccepted(status, contentType)) return std::nullopt;
  return UpdateVersionOfBody(body);
}

}  // namespace orv
