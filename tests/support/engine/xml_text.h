// Documents and shapes as XML text, so that a test compares whole states (before and
// after an undo, a save and a load) as one string.
#pragma once

#include <string>

#include "engine/document.h"
#include "platform/xml/xml.h"

namespace orv::test {

// The whole document: every page written as a shape element.
std::string DocumentXml(TdtpDocument& doc);

std::string ShapeXml(TdtpShape& shape);

}  // namespace orv::test
