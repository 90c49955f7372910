// Where the program finds what it ships (languages, skins, libraries, templates, the
// colour profile, the help page): beside the binary, as in the build tree, or once
// installed under a prefix in PREFIX/share/orvelle, beside PREFIX/bin.
#pragma once

#include <string>

namespace orv {

// The folder of the running binary, with a trailing "/"; the working folder when the
// system cannot tell.
std::string ExecutableFolder();

// The program folder of a binary in binaryFolder, with a trailing "/": binaryFolder when
// it holds the data (its "lang" folder), else binaryFolder/../share/orvelle when that
// does, else binaryFolder (a program without data still starts, with nothing to offer).
std::string ProgramFolderBeside(const std::string& binaryFolder);

// ProgramFolderBeside(ExecutableFolder()).
std::string FindProgramFolder();

}  // namespace orv
