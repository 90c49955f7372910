// Fresh temporary files made the safe way: the name is chosen and the file created in one step (mkstemps), so
// no other program can slip a file or a link in under that name.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/stream.h"

namespace orv {

// Creates a new file "<folder>/<prefix>XXXXXX<suffix>" with six random characters,
// open for reading and writing, readable by its owner only. Raises EFCreateError.
std::unique_ptr<THandleStream> CreateTempFileStream(const std::string& folder, const std::string& prefix,
                                                    const std::string& suffix);

}  // namespace orv
