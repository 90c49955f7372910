// Any bytes as the version page's answer: a first byte for the status, the content type
// up to the first NUL, the rest the body. A version comes out only for status 200, an
// HTML type and a body within the cap that prints back as the same number.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/io/update_response.h"

namespace orv::fuzz {

void FuzzUpdateResponse(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const int status = data[0] < 128 ? 200 : data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const std::string_view type = rest.substr(0, nul);
  const std::string_view body = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  const std::optional<int> version = UpdateVersion(status, type, body);
  if (!version) return;
  if (status != 200 || type.substr(0, 9) != "text/html" || body.size() > UpdateBodyLimit) std::abort();
  // The body is the number, give or take a sign and leading zeros.
  std::string_view digits = body;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  std::string printed = std::to_string(*version);
  if (!printed.empty() && printed.front() == '-') printed.erase(0, 1);
  if (digits != printed) std::abort();
}

}  // namespace orv::fuzz
