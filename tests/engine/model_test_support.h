// Small helpers shared by the tests of the document model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/shape.h"
#include "engine/shape_registry.h"
#include "platform/xml/xml.h"

namespace orv::test {

// A shape at a rectangle, detached.
inline std::unique_ptr<TdtpShape> MakeShape(float l, float t, float w, float h, const std::string& name = "") {
  auto s = std::make_unique<TdtpShape>();
  s->SetDocBounds(l, t, w, h);
  s->SetName(name);
  return s;
}

// The whole document as one XML text: every page written as a shape element.
inline std::string DocumentXml(TdtpDocument& doc) {
  TNativeXml xml("Document");
  for (int i = 0; i < doc.PageCount(); ++i) {
    TXmlNode n = xml.Root().NodeNew("Page");
    doc.GetPages(i)->WriteShapeXml(n);
  }
  return xml.WriteToString();
}

inline std::string ShapeXml(TdtpShape& shape) {
  TNativeXml xml("shape");
  shape.WriteShapeXml(xml.Root());
  return xml.WriteToString();
}

// A group class as the shapes layer will register it; enough for grouping here.
class TestGroupShape : public TdtpShape {
public:
  std::string ClassName() const override { return "TdtpGroupShape"; }
};

inline void RegisterTestGroup() { RegisterShapeClass<TestGroupShape>(); }

}  // namespace orv::test
