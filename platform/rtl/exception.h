// The one failure type of the program: an exception carrying the text the user or
// the log sees. The named classes let callers catch a family of failures.
#pragma once

#include <stdexcept>
#include <string>

namespace orv {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  const std::string Message() const { return what(); }
};

#define ORV_DECLARE_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                                \
  public:                                                                   \
    explicit Name(const std::string& message) : Base(message) {}            \
  };

ORV_DECLARE_EXCEPTION(EStreamError, Exception)
ORV_DECLARE_EXCEPTION(EReadError, EStreamError)
ORV_DECLARE_EXCEPTION(EWriteError, EStreamError)
ORV_DECLARE_EXCEPTION(EFOpenError, EStreamError)
ORV_DECLARE_EXCEPTION(EFCreateError, EStreamError)
ORV_DECLARE_EXCEPTION(EOutOfMemory, Exception)
ORV_DECLARE_EXCEPTION(EConvertError, Exception)
ORV_DECLARE_EXCEPTION(EListError, Exception)
ORV_DECLARE_EXCEPTION(EInvalidOperation, Exception)
ORV_DECLARE_EXCEPTION(EInvalidArgument, Exception)

}  // namespace orv
