// A save writes the new project beside the old one under a hidden temporary name and
// renames it over the project once it is complete. A save killed half-way (the power
// gone, the program ended by force) leaves that temporary file behind, as large as the
// project. The next save of the same project removes such leftovers.
#pragma once

#include <string>

namespace orv {

// Removes from the project's folder the temporary files our saves make for its name,
// ".NAME.<8 hex digits>.tmp" (the project save) and ".NAME.<6 letters or digits>.tmp"
// (a container saved over a file), when they were last written before this process
// started: any save that wrote them has ended by now, since this process's own saves
// come after its start. Only regular files of exactly those names go, and none that a
// running save holds locked; other names, newer files, folders and links stay.
// Returns how many were removed. Never raises: what cannot be read or removed stays.
int RemoveStaleSaveFiles(const std::string& projectFile);

}  // namespace orv
