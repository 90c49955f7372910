// Reading a text log that another program may have grown without bound: only its last
// part is read, as UTF-8 with every invalid sequence replaced, split into lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orv {

constexpr size_t LogTailBytes = 1024 * 1024;

// The lines of bytes (the whole file or its tail); a first line cut by the tail is dropped.
std::vector<std::string> LogLinesOf(const std::string& bytes, bool cut);
// The lines of the last maxBytes of fileName; none when it cannot be read.
std::vector<std::string> LoadLogTail(const std::string& fileName, size_t maxBytes = LogTailBytes);

}  // namespace orv
