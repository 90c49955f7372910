// A shape as XML (the keys every shape writes, then its children by class name) and
// as a blob: the XML together with the archived image streams the shape occupies.
#include <cmath>
#include <utility>
#include <vector>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/shape.h"
#include "engine/shape_blob.h"
#include "engine/shape_registry.h"
#include "engine/io/xml_factory.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

const char* const kAnchorNames[9] = {"default",  "PosXProp", "PosYProp", "SizeXProp", "SizeYProp",
                                     "LeftLock", "TopLock",  "RightLock", "BottomLock"};

}  // namespace

void TdtpShape::WriteShapeXml(TXmlNode node) {
  if (!node) return;
  node.WriteString("ClassName", ClassName());
  node.WriteColor("BHandleEdgeColor", ColorToRGB(FBHandleEdgeColor));
  node.WriteBool("AllowResize", AllowResize);
  node.WriteBool("AllowMove", AllowMove);
  node.WriteBool("AllowRotate", AllowRotate);
  node.WriteBool("AllowSelect", FAllowSelect);
  node.WriteBool("AllowDelete", AllowDelete);
  node.WriteBool("AllowEdit", AllowEdit);
  TXmlNode anchors = node.NodeNew("Anchors");
  for (int bit = 0; bit < 9; ++bit) anchors.WriteBool(kAnchorNames[bit], (FAnchors >> bit) & 1);
  node.WriteFloat("AspectRatio", FAspectRatio);
  node.WriteFloat("CurbLeft", FCurbLeft);
  node.WriteFloat("CurbTop", FCurbTop);
  node.WriteFloat("CurbRight", FCurbRight);
  node.WriteFloat("CurbBottom", FCurbBottom);
  node.WriteFloat("StoredCurbLeft", FStoredCurbLeft);
  node.WriteFloat("StoredCurbTop", FStoredCurbTop);
  node.WriteFloat("StoredCurbRight", FStoredCurbRight);
  node.WriteFloat("StoredCurbBottom", FStoredCurbBottom);
  node.WriteFloat("ConstraintMinHeight", FConstraints.MinHeight);
  node.WriteFloat("ConstraintMinWidth", FConstraints.MinWidth);
  node.WriteFloat("ConstraintMaxHeight", FConstraints.MaxHeight);
  node.WriteFloat("ConstraintMaxWidth", FConstraints.MaxWidth);
  node.WriteFloat("DocAngle", FDocAngle);
  node.WriteFloat("DocLeft", FDocLeft);
  node.WriteFloat("DocTop", FDocTop);
  node.WriteFloat("DocHeight", FDocHeight);
  node.WriteFloat("DocWidth", FDocWidth);
  node.WriteBool("Flipped", FFlipped);
  node.WriteBool("Grouped", FGrouped);
  node.WriteBool("Mirrored", FMirrored);
  node.WriteString("Name", FName);
  node.WriteBool("PreserveAspect", FPreserveAspect);
  node.WriteInteger("Tag", FTag);
  node.WriteBool("Visible", FVisible);
  node.WriteHex("MasterAlpha", static_cast<uint32_t>(FMasterAlpha) & 0xFF, 2);
  node.WriteFloat("CacheDPM", FCacheDPM);
  for (const auto& p : FSkewPoints) {
    TXmlNode sp = node.NodeNew("SkewPoint");
    sp.WriteFloat("X", p.X);
    sp.WriteFloat("Y", p.Y);
  }
  for (size_t i = 0; i < FShapes.size(); ++i) {
    TXmlNode child = node.NodeNew("Shape");
    child.SetAttribute("Index", std::to_string(i + 1));
    FShapes[i]->WriteShapeXml(child);
  }
  if (FDocument) FDocument->DoShapeSaveAdditionalInfo(this, node);
}

// Shapes read from outside (clipboard text, object files) could nest without end; the
// reader recurses once per level, so a limit keeps it off the end of the stack.
constexpr int kMaxShapeDepth = 1000;
thread_local int gReadDepth = 0;

void TdtpShape::ReadShapeXml(TXmlNode node) {
  if (!node) throw EDocumentError("XML node is not assigned");
  TRestore depth(gReadDepth, gReadDepth + 1);
  if (gReadDepth > kMaxShapeDepth) throw EDocumentError("Shapes are nested too deeply");
  Clear();
  FBHandleEdgeColor = static_cast<TColor>(node.ReadColor("BHandleEdgeColor", 0xFFFFFF));
  AllowResize = node.ReadBool("AllowResize", true);
  AllowMove = node.ReadBool("AllowMove", true);
  AllowRotate = node.ReadBool("AllowRotate", true);
  FAllowSelect = node.ReadBool("AllowSelect", true);
  AllowDelete = node.ReadBool("AllowDelete", true);
  AllowEdit = node.ReadBool("AllowEdit", true);
  if (TXmlNode anchors = node.NodeByName("Anchors")) {
    uint16_t a = 0;
    for (int bit = 0; bit < 9; ++bit)
      if (anchors.ReadBool(kAnchorNames[bit], false)) a |= static_cast<uint16_t>(1u << bit);
    FAnchors = a;
  }
  FAspectRatio = static_cast<float>(node.ReadFloat("AspectRatio", 0));
  FCurbLeft = static_cast<float>(node.ReadFloat("CurbLeft", 0));
  FCurbTop = static_cast<float>(node.ReadFloat("CurbTop", 0));
  FCurbRight = static_cast<float>(node.ReadFloat("CurbRight", 0));
  FCurbBottom = static_cast<float>(node.ReadFloat("CurbBottom", 0));
  FStoredCurbLeft = static_cast<float>(node.ReadFloat("StoredCurbLeft", 0));
  FStoredCurbTop = static_cast<float>(node.ReadFloat("StoredCurbTop", 0));
  FStoredCurbRight = static_cast<float>(node.ReadFloat("StoredCurbRight", 0));
  FStoredCurbBottom = static_cast<float>(node.ReadFloat("StoredCurbBottom", 0));
  FConstraints.MinHeight = static_cast<float>(node.ReadFloat("ConstraintMinHeight", 0));
  FConstraints.MinWidth = static_cast<float>(node.ReadFloat("ConstraintMinWidth", 0));
  FConstraints.MaxHeight = static_cast<float>(node.ReadFloat("ConstraintMaxHeight", 0));
  FConstraints.MaxWidth = static_cast<float>(node.ReadFloat("ConstraintMaxWidth", 0));
  FDocAngle = static_cast<float>(node.ReadFloat("DocAngle", 0));
  FCos = static_cast<float>(std::cos(FDocAngle * 3.14159265358979323846 / 180.0));
  FSin = static_cast<float>(std::sin(FDocAngle * 3.14159265358979323846 / 180.0));
  FDocLeft = static_cast<float>(node.ReadFloat("DocLeft", 0));
  FDocTop = static_cast<float>(node.ReadFloat("DocTop", 0));
  FDocHeight = static_cast<float>(node.ReadFloat("DocHeight", 0));
  FDocWidth = static_cast<float>(node.ReadFloat("DocWidth", 0));
  FFlipped = node.ReadBool("Flipped", false);
  FGrouped = node.ReadBool("Grouped", false);
  FMirrored = node.ReadBool("Mirrored", false);
  FName = node.ReadString("Name", "");
  FPreserveAspect = node.ReadBool("PreserveAspect", false);
  FTag = node.ReadInteger("Tag", 0);
  FVisible = node.ReadBool("Visible", true);
  FMasterAlpha = node.ReadInteger("MasterAlpha", 255);
  FCacheDPM = static_cast<float>(node.ReadFloat("CacheDPM", 0));
  FSkewPoints = {};
  const auto points = node.NodesByName("SkewPoint");
  for (size_t i = 0; i < points.size() && i < 4; ++i)
    FSkewPoints[i] = {static_cast<float>(points[i].ReadFloat("X", 0)), static_cast<float>(points[i].ReadFloat("Y", 0))};
  ReadChildren(node);
  if (FDocument) FDocument->DoShapeLoadAdditionalInfo(this, node);
}

namespace {

// A built-in part (the sheet and text of a placeholder) belongs to its owner: one
// that fails to read stays, with what it held before, rather than half read.
void ReadBuiltInChild(TdtpShape& child, TXmlNode element) {
  auto before = CreateXmlDocument("shape");
  child.WriteShapeXml(before->Root());
  try {
    child.ReadShapeXml(element);
    child.Loaded();
  } catch (const std::exception&) {
    try {
      child.ReadShapeXml(before->Root());
      child.Loaded();
    } catch (const std::exception&) {
      // What the child wrote itself reads back; should it not, it keeps what it has.
    }
  }
}

}  // namespace

void TdtpShape::ReadChildren(TXmlNode node) {
  const auto elements = node.NodesByName("Shape");
  const int total = static_cast<int>(elements.size());
  for (int i = 0; i < total; ++i) {
    TXmlNode element = elements[i];
    std::string className = element.ReadString("ClassName", "");
    if (className == "TdtpPolygonText") {
      className = "TdtpCurvedText";
      element.WriteString("ClassName", className);
    }
    if (TdtpShape* builtIn = GetShapes(i)) {
      ReadBuiltInChild(*builtIn, element);
    } else {
      std::unique_ptr<TdtpShape> created = CreateShapeOfClass(className);
      // Read before it joins the list: a child that fails never was one, so nothing
      // is recorded for it and no other child is touched. It sees the document (its
      // images live in the storage, the load hooks run) and this shape as its parent
      // as if it were attached.
      created->SetDocument(FDocument);
      created->SetParent(this);
      try {
        created->ReadShapeXml(element);
        created->Loaded();
      } catch (const std::exception&) {
        DeleteTemporaryStreams(*created);
        created->SetParent(nullptr);
        created->SetDocument(nullptr);
        continue;
      }
      AddShape(std::move(created));
    }
    if (FDocument && FDocument->IsLoading() && FDocument->PageCount() == 1 && dynamic_cast<TdtpPage*>(this))
      FDocument->DoProgress(ptCreate2, i + 1, total, static_cast<float>(i + 1) / total);
  }
}

void TdtpShape::GetArchiveNames(std::vector<std::string>& list) const {
  for (const auto& child : FShapes) child->GetArchiveNames(list);
}

std::string TdtpShape::ShapeToBlob() const {
  std::vector<std::string> names;
  GetArchiveNames(names);
  auto xml = CreateXmlDocument("shape");
  const_cast<TdtpShape*>(this)->WriteShapeXml(xml->Root());
  return WriteArchiveBlob(GetDocumentStorage(), names, *xml);
}

void TdtpShape::ShapeFromBlob(const std::string& blob) {
  if (blob.empty()) return;
  TArchiveBlob parts = ReadArchiveBlob(blob);
  if (TsdStorage* streams = GetDocumentStorage()) StoreArchiveStreams(*streams, parts);
  ReadShapeXml(parts.Xml->Root());
  Loaded();
}

std::unique_ptr<TdtpShape> TdtpShape::Clone() const {
  TdtpShape* self = const_cast<TdtpShape*>(this);
  const int storage = GetResourceStorage();
  auto xml = CreateXmlDocument("shape");
  // Images travel inside the XML of the copy.
  TScopeExit storageBack([self, storage] { self->SetResourceStorage(storage); });
  self->SetResourceStorage(rsEmbedded);
  self->WriteShapeXml(xml->Root());
  storageBack.Close();
  std::unique_ptr<TdtpShape> copy = CreateShapeOfClass(ClassName());
  copy->ReadShapeXml(xml->Root());
  return copy;
}

void TdtpShape::Assign(const TdtpShape& source) {
  Clear();
  ShapeFromBlob(source.ShapeToBlob());
  AssignEvents(&source);
}

}  // namespace orv
