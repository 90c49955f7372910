// A shape as XML (the keys every shape writes, then its children by class name) and
// as a blob: the XML together with the archived image streams the shape occupies.
#include <cmath>
#include <utility>
#include <vector>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/io/read_notes.h"
#include "engine/shape.h"
#include "engine/shape_blob.h"
#include "engine/shape_properties.h"
#include "engine/shape_registry.h"
#include "engine/io/xml_factory.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

const char* const kAnchorNames[9] = {"default",  "PosXProp", "PosYProp", "SizeXProp", "SizeYProp",
                                     "LeftLock", "TopLock",  "RightLock", "BottomLock"};

// A size limit of the constraint the shape holds.
template <float TFloatSizeConstraint::*Limit>
TShapeRow ConstraintRow(const char* name) {
  TShapeRow row{name, pkMm, [](const TdtpShape& s) { return TPropertyValue(s.Constraints().*Limit); },
                [](TdtpShape& s, TPropertyValue v) { s.Constraints().*Limit = static_cast<float>(v); }};
  row.Flags = pfNoSet;
  return row;
}

}  // namespace

const TShapeTable& TdtpShape::Properties() const { return ClassProperties(); }

const TShapeTable& TdtpShape::ClassProperties() {
  using R = TShapeRows;
  static const TShapeRow rows[] = {
      WindowsColourRow<&TdtpShape::FBHandleEdgeColor>("BHandleEdgeColor", 0xFFFFFF, pfNoSet),
      R::Field<&TdtpShape::AllowResize>("AllowResize", pkBool, 1, pfNoSet),
      R::Field<&TdtpShape::AllowMove>("AllowMove", pkBool, 1, pfNoSet),
      R::Field<&TdtpShape::AllowRotate>("AllowRotate", pkBool, 1, pfNoSet),
      SetBy<&TdtpShape::SetAllowSelect>(R::Field<&TdtpShape::FAllowSelect>("AllowSelect", pkBool, 1, pfNoSet)),
      R::Field<&TdtpShape::AllowDelete>("AllowDelete", pkBool, 1, pfNoSet),
      R::Field<&TdtpShape::AllowEdit>("AllowEdit", pkBool, 1, pfNoSet),
      // Nine flags under one element; an absent element leaves the anchors as they are.
      [] {
        TShapeRow row = SetBy<&TdtpShape::SetAnchors>(R::Field<&TdtpShape::FAnchors>("Anchors", pkInt, DefaultAnchors, pfNoSet));
        row.ReadXml = [](const TShapeRow&, TdtpShape& s, TXmlNode node) {
          TXmlNode anchors = node.NodeByName("Anchors");
          if (!anchors) return;
          uint16_t a = 0;
          for (int bit = 0; bit < 9; ++bit)
            if (anchors.ReadBool(kAnchorNames[bit], false)) a |= static_cast<uint16_t>(1u << bit);
          s.FAnchors = a;
        };
        row.WriteXml = [](const TShapeRow&, const TdtpShape& s, TXmlNode node) {
          TXmlNode anchors = node.NodeNew("Anchors");
          for (int bit = 0; bit < 9; ++bit) anchors.WriteBool(kAnchorNames[bit], (s.FAnchors >> bit) & 1);
        };
        return row;
      }(),
      R::Field<&TdtpShape::FAspectRatio>("AspectRatio", pkFloat, 0, pfNoSet),
      R::Field<&TdtpShape::FCurbLeft>("CurbLeft", pkMm, 0, pfNoSet),
      R::Field<&TdtpShape::FCurbTop>("CurbTop", pkMm, 0, pfNoSet),
      R::Field<&TdtpShape::FCurbRight>("CurbRight", pkMm, 0, pfNoSet),
      R::Field<&TdtpShape::FCurbBottom>("CurbBottom", pkMm, 0, pfNoSet),
      R::Field<&TdtpShape::FStoredCurbLeft>("StoredCurbLeft", pkMm, 0, pfNoSet),
      R::Field<&TdtpShape::FStoredCurbTop>("StoredCurbTop", pkMm, 0, pfNoSet),
      R::Field<&TdtpShape::FStoredCurbRight>("StoredCurbRight", pkMm, 0, pfNoSet),
      R::Field<&TdtpShape::FStoredCurbBottom>("StoredCurbBottom", pkMm, 0, pfNoSet),
      ConstraintRow<&TFloatSizeConstraint::MinHeight>("ConstraintMinHeight"),
      ConstraintRow<&TFloatSizeConstraint::MinWidth>("ConstraintMinWidth"),
      ConstraintRow<&TFloatSizeConstraint::MaxHeight>("ConstraintMaxHeight"),
      ConstraintRow<&TFloatSizeConstraint::MaxWidth>("ConstraintMaxWidth"),
      // The cosine and sine follow the angle read.
      [] {
        TShapeRow row = SetBy<&TdtpShape::SetDocAngle>(R::Field<&TdtpShape::FDocAngle>("DocAngle", pkFloat, 0, pfUndo));
        row.ReadXml = [](const TShapeRow& r, TdtpShape& s, TXmlNode node) {
          s.FDocAngle = static_cast<float>(ReadPropertyXml(r, node, r.XmlDefault));
          s.FCos = static_cast<float>(std::cos(s.FDocAngle * 3.14159265358979323846 / 180.0));
          s.FSin = static_cast<float>(std::sin(s.FDocAngle * 3.14159265358979323846 / 180.0));
        };
        return row;
      }(),
      SetBy<&TdtpShape::SetDocLeft>(R::Field<&TdtpShape::FDocLeft>("DocLeft", pkMm, 0, pfUndo)),
      SetBy<&TdtpShape::SetDocTop>(R::Field<&TdtpShape::FDocTop>("DocTop", pkMm, 0, pfUndo)),
      SetBy<&TdtpShape::SetDocHeight>(R::Field<&TdtpShape::FDocHeight>("DocHeight", pkMm, 0, pfUndo)),
      SetBy<&TdtpShape::SetDocWidth>(R::Field<&TdtpShape::FDocWidth>("DocWidth", pkMm, 0, pfUndo)),
      SetBy<&TdtpShape::SetFlipped>(R::Field<&TdtpShape::FFlipped>("Flipped", pkBool, 0, pfUndo)),
      SetBy<&TdtpShape::SetGrouped>(R::Field<&TdtpShape::FGrouped>("Grouped", pkBool, 0, pfNoSet)),
      SetBy<&TdtpShape::SetMirrored>(R::Field<&TdtpShape::FMirrored>("Mirrored", pkBool, 0, pfUndo)),
      // A text: its own XML form, and not a value SetValueByName takes.
      [] {
        TShapeRow row{"Name", pkInt, [](const TdtpShape&) { return TPropertyValue(0); },
                      [](TdtpShape&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TShapeRow& r, TdtpShape& s, TXmlNode node) { s.FName = node.ReadString(r.Name, ""); };
        row.WriteXml = [](const TShapeRow& r, const TdtpShape& s, TXmlNode node) { node.WriteString(r.Name, s.FName); };
        return row;
      }(),
      SetBy<&TdtpShape::SetPreserveAspect>(R::Field<&TdtpShape::FPreserveAspect>("PreserveAspect", pkBool, 0, pfNoSet)),
      SetBy<&TdtpShape::SetTag>(R::Field<&TdtpShape::FTag>("Tag", pkInt, 0, pfNoSet)),
      SetBy<&TdtpShape::SetVisible>(R::Field<&TdtpShape::FVisible>("Visible", pkBool, 1, pfNoSet)),
      // Written as "$" and two hexadecimal digits of its low byte.
      [] {
        TShapeRow row = SetBy<&TdtpShape::SetMasterAlpha>(
            R::Field<&TdtpShape::FMasterAlpha>("MasterAlpha", pkInt, 255, pfUndo));
        row.WriteXml = [](const TShapeRow& r, const TdtpShape& s, TXmlNode node) {
          node.WriteHex(r.Name, static_cast<uint32_t>(s.FMasterAlpha) & 0xFF, 2);
        };
        return row;
      }(),
      R::Field<&TdtpShape::FCacheDPM>("CacheDPM", pkFloat, 0, pfNoSet),
  };
  static const TShapeTable table{"TdtpShape", nullptr, rows};
  return table;
}

void TdtpShape::WriteShapeXml(TXmlNode node) {
  if (!node) return;
  node.WriteString("ClassName", ClassName());
  WriteOwnRows(ClassProperties(), *this, node);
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
  ReadOwnRows(ClassProperties(), *this, node);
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
      } catch (const std::exception& e) {
        NoteDroppedShape(e.what());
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
