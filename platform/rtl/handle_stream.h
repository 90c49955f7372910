// Fresh temporary files made the safe way: the name is chosen and the file created in one step (mkstemps), so
// no other program can slip a file or a link in under that name. Copies between two files that stay inside
// the kernel where the file systems allow it. And what tells that a file is still the one that was opened:
// its identity, and reads at an offset that check what they got.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// What a file is and what it holds, as far as the system tells without reading it: the
// device and inode it lives on, its size and the time it was last written, to the
// nanosecond. Another program that writes the file changes its size or its time; one
// that replaces it (a rename over it, a delete and a new file) changes the inode.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;  // since the epoch
  bool operator==(const TFileIdentity&) const = default;
  // The same file holding the same bytes: what a reader through an open descriptor
  // cares for (the descriptor keeps its inode whatever happens to the name).
  bool SameContent(const TFileIdentity& other) const { return Size == other.Size && ModifiedNs == other.ModifiedNs; }
};
// Of an open descriptor; raises EReadError naming fileName when the system cannot tell.
TFileIdentity FileIdentityOf(int fd, const std::string& fileName);
// Of the file a name stands for now; nullopt when there is none (deleted, or not a
// regular file).
std::optional<TFileIdentity> FileIdentityOf(const std::string& fileName);

// All count bytes of the file from offset on, read at that offset (the stream's
// position is left alone), or EReadError naming the file: with the system's reason for a
// failed read, and "it ends before byte N" when the file is shorter than that.
void ReadFileAt(const THandleStream& file, int64_t offset, void* buffer, int64_t count);

// Makes target share all of source's blocks (FICLONE): a copy that costs no room and no
// time, on the file systems that clone (btrfs, XFS). False where they do not; target
// is left as it was then.
bool CloneFile(const THandleStream& source, THandleStream& target);

}  // namespace orv
