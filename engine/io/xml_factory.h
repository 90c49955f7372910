// Where the engine's XML documents are made: document files, clipboard selections,
// shape and effect blobs and clones, resource copies, style and object files all start
// from one set up here, so that they share one text form.
#pragma once

#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace orv {

// A new document with an empty root of that name, white space preserved and CR LF line
// ends. Every value is written, also one equal to its default. The caller owns it.
std::unique_ptr<TNativeXml> CreateXmlDocument(const std::string& rootName);

}  // namespace orv
