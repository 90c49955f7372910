// Whole files as bytes, for tests that write damaged or hand-made files and read back
// what the code under test wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

// Creates the folders on the way; raises when the file cannot be written.
void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);

// The whole file; raises when it cannot be read.
std::vector<uint8_t> ReadFile(const std::string& name);

// The whole file as text; empty when there is none or it cannot be read.
std::string ReadFileText(const std::string& name);

}  // namespace orv::test
