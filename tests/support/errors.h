// The message of the failure a piece of code raises, for tests that check the text a
// user would read.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/exception.h"

namespace orv::test {

// The message of the Exception f raises; "" when it raises none. Anything that is not
// one of ours passes through, so that the test fails on it.
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

}  // namespace orv::test
