// A stream of the container that a file's container holds (a project file's document
// inside its outer container), read or replaced by the bytes a test gives: damage made
// to order in one stream of a saved file.
#pragma once

#include <string>

namespace orv::test {

// The bytes of the stream name of the container stored as stream outer of file.
std::string NestedStream(const std::string& file, const std::string& outer, const std::string& name);
// The file written again with that stream's bytes replaced (or added).
void ReplaceNestedStream(const std::string& file, const std::string& outer, const std::string& name,
                         const std::string& bytes);

}  // namespace orv::test
