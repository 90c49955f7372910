/*
 * Converts numbers and booleans to text and back. The TryStrTo functions trim blanks, must use up
 * the whole text and answer nullopt when they cannot; the Def forms put a default in that place,
 * and the plain StrTo forms raise EConvertError. Both FloatToStr overloads go through
 * ShortestText, while FloatToXmlText rounds to six digits and needs it just for infinities and
 * NaN.
 */
#include "platform/rtl/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/exception.h"
#include "platform/rtl/strings.h"

namespace orv {

std::string IntToStr(int64_t value) { return std::to_string(value); }

namespace {

// std::to_chars gives the shortest round-trip digits; present them as "1E-5"
// rather than "1e-05" and never with a trailing ".0".
template <typename F>
std::string ShortestText(F value) {
  // Handled before to_chars, which would write "nan" or "inf" in lower case; a NaN loses its sign
  // here.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, res.ptr);
  const auto e = s.find('e');
  if (e == std::string::npos) return s;
  // "1e-05" splits into "1" and "-05" and comes back as "1E-5"; "1e+20" loses its plus sign and
  // becomes "1E20".
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + exp;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Kept apart from the double form: 0.1f widened to double would print as "0.10000000149011612"
// rather than "0.1".
std::string FloatToStr(float value) { return ShortestText(value); }
std::string FloatToStr(double value) { return ShortestText(value); }

std::string FloatToXmlText(double value) {
  if (!std::isfinite(value)) return ShortestText(value);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  std::string s(buf);
  // Negative zero is what prints as "-0"; a tiny value such as -1e-10 keeps its sign and exponent.
  if (s == "-0") s = "0";
  return s;
}

std::string BoolToStr(bool value) { return value ? "True" : "False"; }

// digits is the least width, not a limit: 255 with 4 gives "00FF", and 0x12345 with 4 keeps its
// five digits.
std::string IntToHex(uint64_t value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
  return buf;
}

std::optional<int64_t> TryStrToInt(const std::string& text) {
  const std::string s = Trim(text);
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool neg = false;
  if (s[i] == '-' || s[i] == '+') { neg = s[i] == '-'; ++i; }
  int base = 10;
  if (i < s.size() && s[i] == '$') { base = 16; ++i; }
  else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { base = 16; i += 2; }
  if (i >= s.size()) return std::nullopt;
  uint64_t v = 0;
  auto res = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
  // The number must end where the text ends, so "12abc" and "1 2" are refused, as is a value that
  // needs more than 64 bits.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  // Decimal text is held to the int64_t range, but hexadecimal may fill all 64 bits:
  // "$FFFFFFFFFFFFFFFF" comes back as -1.
  if (base == 10 && v > static_cast<uint64_t>(INT64_MAX) + (neg ? 1 : 0)) return std::nullopt;
  const int64_t sv = static_cast<int64_t>(v);
  return neg ? -sv : sv;
}

std::optional<double> TryStrToFloat(const std::string& text) {
  const std::string s = Trim(text);
  if (s.empty()) return std::nullopt;
  const char* b = s.data();
  if (*b == '+') ++b;
  double v = 0;
  auto res = std::from_chars(b, s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<bool> TryStrToBool(const std::string& text) {
  const std::string s = Trim(text);
  if (SameText(s, "true") || s == "1" || SameText(s, "yes")) return true;
  if (SameText(s, "false") || s == "0" || SameText(s, "no")) return false;
  // Other integers count too, non-zero being true: "2" and "-1" give true, "00" gives false.
  if (auto i = TryStrToInt(s)) return *i != 0;
  return std::nullopt;
}

int64_t StrToIntDef(const std::string& text, int64_t def) { return TryStrToInt(text).value_or(def); }
double StrToFloatDef(const std::string& text, double def) { return TryStrToFloat(text).value_or(def); }
bool StrToBoolDef(const std::string& text, bool def) { return TryStrToBool(text).value_or(def); }

int64_t StrToInt(const std::string& text) {
  if (auto v = TryStrToInt(text)) return *v;
  throw EConvertError("'" + text + "' is not a valid integer value");
}

double StrToFloat(const std::string& text) {
  if (auto v = TryStrToFloat(text)) return *v;
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

bool StrToBool(const std::string& text) {
  if (auto v = TryStrToBool(text)) return *v;
  throw EConvertError("'" + text + "' is not a valid boolean value");
}

}  // namespace orv
