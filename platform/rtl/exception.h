// The one failure type of the program: an exception carrying the text the user or
// the log sees. The named classes let callers catch a family of failures.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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
ORV_DECLARE_EXCEPTION(EFOpenError, EStreamError)
ORV_DECLARE_EXCEPTION(EFCreateError, EStreamError)

// A write the system refused. The message names the file written; Reason() is the
// system's own word for why ("No space left on device"), empty when there is none, so
// that whoever wrote through a temporary file can name the user's file with it.
class EWriteError : public EStreamError {
public:
  explicit EWriteError(const std::string& message, std::string reason = {})
      : EStreamError(message), FReason(std::move(reason)) {}
  const std::string& Reason() const { return FReason; }

private:
  std::string FReason;
};

ORV_DECLARE_EXCEPTION(EOutOfMemory, Exception)
ORV_DECLARE_EXCEPTION(EConvertError, Exception)
ORV_DECLARE_EXCEPTION(EListError, Exception)
ORV_DECLARE_EXCEPTION(EInvalidOperation, Exception)
ORV_DECLARE_EXCEPTION(EInvalidArgument, Exception)

}  // namespace orv
