// The tests' own font configuration (tests/support/fonts.conf) for the outline faces:
// "Arial" is Liberation Sans, beside DejaVu Sans and Serif; Liberation Mono only from a
// folder a test adds.
#pragma once

#include <string>

namespace orv::test {

// Makes the outline faces come from the test configuration (again: it drops any
// folder added since). Fails the calling test's assumptions loudly when the file or
// its fonts are missing.
void UseTestFonts();
// The installed file of a face the configuration holds back, for AddOutlineFontFolder.
std::string LiberationMonoFile();

}  // namespace orv::test
