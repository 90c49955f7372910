// Whether a file can be opened as a project, told before the open touches the document
// it would replace: a file that is no project, or is damaged where the reader looks
// first, must cost the user nothing of the project they have.
#pragma once

#include <string>

namespace orv {

// Checks the file in the form the reader will take it in (project_file.h), reading only
// what tells the forms apart and says whether the document inside can be read: the
// outer container's index and where its document stream lies, the document container's
// own header and index, and its "Index.xml" parsed. A document stream is looked at where
// it lies in the file, never copied out; a zlib form is inflated only as far as the
// document container's first bytes, so a damage deeper in a packed file shows only when
// it is read. Raises EProjectFileError, with the reason in the reader's words, when the
// file is missing, no project, or damaged there.
void CheckProjectFile(const std::string& fileName);

}  // namespace orv
