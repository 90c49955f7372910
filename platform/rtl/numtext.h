// Locale-free number text: "." is always the decimal separator, whatever the
// user's locale, because these texts are stored in files and undo records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

std::string IntToStr(int64_t value);
// The shortest text that reads back as the same float ("0.1", "1E-5", "12.5").
std::string FloatToStr(float value);
std::string FloatToStr(double value);
// Up to six significant digits, as the XML files hold them ("3.14159", "0.5", "100").
std::string FloatToXmlText(double value);
std::string BoolToStr(bool value);  // "True" / "False"
std::string IntToHex(uint64_t value, int digits);  // upper case, zero padded

std::optional<int64_t> TryStrToInt(const std::string& text);  // decimal, or "$" / "0x" hexadecimal
std::optional<double> TryStrToFloat(const std::string& text);
std::optional<bool> TryStrToBool(const std::string& text);     // "true"/"false" any case, "0"/"1"

int64_t StrToIntDef(const std::string& text, int64_t def);
double StrToFloatDef(const std::string& text, double def);
bool StrToBoolDef(const std::string& text, bool def);
// Raise EConvertError "'text' is not a valid integer value" (or floating point / boolean).
int64_t StrToInt(const std::string& text);
double StrToFloat(const std::string& text);
bool StrToBool(const std::string& text);

}  // namespace orv
