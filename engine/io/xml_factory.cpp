/*
 * Sets white space handling and line ends before the caller gets the new document.
 */
#include "engine/io/xml_factory.h"

namespace orv {

std::unique_ptr<TNativeXml> CreateXmlDocument(const std::string& rootName) {
  auto doc = std::make_unique<TNativeXml>(rootName);
  doc->XmlFormat = xfPreserve;
  doc->EolStyle = esCRLF;
  return doc;
}

}  // namespace orv
