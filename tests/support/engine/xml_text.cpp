/*
 * Builds a fresh XML tree, lets the engine's own WriteShapeXml fill it, and returns the text;
 * pages follow in index order.
 */
#include "tests/support/engine/xml_text.h"

namespace orv::test {

std::string DocumentXml(TdtpDocument& doc) {
  TNativeXml xml("Document");
  for (int i = 0; i < doc.PageCount(); ++i) {
    TXmlNode n = xml.Root().NodeNew("Page");
    doc.GetPages(i)->WriteShapeXml(n);
  }
  return xml.WriteToString();
}

std::string ShapeXml(TdtpShape& shape) {
  TNativeXml xml("shape");
  shape.WriteShapeXml(xml.Root());
  return xml.WriteToString();
}

}  // namespace orv::test
