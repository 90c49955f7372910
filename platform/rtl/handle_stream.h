// Fresh temporary files made the safe way: the name is chosen and the file created in one step (mkstemps), so
// no other program can slip a file or a link in under that name. And copies between two files that stay
// inside the kernel where the file systems allow it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/stream.h"

namespace orv {

// Creates a new file "<folder>/<prefix>XXXXXX<suffix>" with six random characters,
// open for reading and writing, readable by its owner only. Raises EFCreateError naming
// the folder with the system's reason.
std::unique_ptr<THandleStream> CreateTempFileStream(const std::string& folder, const std::string& prefix,
                                                    const std::string& suffix);

// The system's temporary folder: TMPDIR, else "/tmp".
std::string TempFolder();
// A write into a temporary file of folder failed: raised again as EWriteError naming the
// folder rather than the file, which is gone by the time anyone reads the message, with
// the folder beside the system's reason, so that whoever wrote through it names their
// own file and the temporary folder that is full.
[[noreturn]] void RaiseTempWriteError(const std::string& folder, const EWriteError& error);

// Copies count bytes of source, from sourceOffset on, to target at its position, which
// moves past them; source's position is left alone. Blocks are shared where the file
// system clones (FICLONERANGE, when both ranges are block-aligned), else the kernel
// copies (copy_file_range), else a read and write loop does. progress, when given, gets
// the bytes done so far after each piece. Raises EReadError "Stream read error" when
// the source ends early, and EWriteError naming the target with the system's reason.
void CopyFileRange(THandleStream& source, int64_t sourceOffset, THandleStream& target, int64_t count,
                   const std::function<void(int64_t done)>& progress = {});

}  // namespace orv
