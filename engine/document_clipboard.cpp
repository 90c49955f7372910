// Copy, cut and paste of the current page's selection. The selection travels as one
// "Selection" XML text: a "shape" element per selected shape, in z-order, holding its
// class name and its blob in Base64.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/page.h"
#include "engine/shape.h"
#include "engine/shape_registry.h"
#include "engine/io/xml_factory.h"
#include "platform/ui/clipboard.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

constexpr size_t kBase64LineLength = 76;

std::string BlobToBase64Lines(const std::string& blob) {
  const std::string flat = EncodeBase64(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
  std::string out;
  out.reserve(flat.size() + flat.size() / kBase64LineLength + 1);
  for (size_t i = 0; i < flat.size(); i += kBase64LineLength) {
    if (i > 0) out += '\n';
    out.append(flat, i, kBase64LineLength);
  }
  return out;
}

}  // namespace

std::string TdtpDocument::SelectionToXml() const {
  if (!HasSelection()) return std::string();
  auto xml = CreateXmlDocument("Selection");
  xml->XmlFormat = xfReadable;
  for (int i = 0; i < ShapeCount(); ++i) {
    TdtpShape* s = GetShapes(i);
    if (!s || !s->Selected()) continue;
    TXmlNode node = xml->Root().NodeNew("shape");
    node.SetValueAsString(BlobToBase64Lines(s->ShapeToBlob()));
    node.WriteString("ClassName", s->ClassName());
  }
  return xml->WriteToString();
}

int TdtpDocument::SelectionFromXml(const std::string& text) {
  auto xml = CreateXmlDocument("Selection");
  try {
    xml->ReadFromString(text);
  } catch (const Exception&) {
    return 0;  // not XML at all: nothing to paste
  }
  TXmlNode root = xml->Root();
  if (!root || root.Name() != "Selection" || root.NodeCount() == 0) return 0;

  ClearSelection();
  int added = 0;
  for (TXmlNode node : root.Children()) {
    if (node.Name() != "shape") continue;
    std::unique_ptr<TdtpShape> shape = CreateShapeOfClass(node.ReadString("ClassName"));
    // The shape is read whole before it joins the page: a broken blob must not leave
    // a half-read shape behind. It knows the document meanwhile, so that the streams
    // of its blob land in this document's storage, but records no undo.
    shape->SetDocument(this);
    DisableUndo();
    bool whole = false;
    try {
      const std::vector<uint8_t> bytes = node.BufferRead();
      shape->ShapeFromBlob(std::string(bytes.begin(), bytes.end()));
      whole = true;
    } catch (const std::exception&) {
      whole = false;
    }
    EnableUndo();
    if (!whole || !CurrentPage()) continue;
    TdtpShape* s = shape.get();
    ShapeAdd(std::move(shape));
    s->Pasted();
    s->UpdateShapeTree();
    s->SetSelected(true);
    ++added;
  }
  return added;
}

void TdtpDocument::Copy() {
  CheckNotWorking();
  if (!HasSelection()) return;
  TUndoGroup undo(*this);
  const std::string text = SelectionToXml();
  if (UseClipboard()) {
    Clipboard().SetText(text);
  } else {
    SetInternalClipboard(text);
  }
  SetLastCopyPage(CurrentPage());
  undo.Close();
}

void TdtpDocument::Cut() {
  CheckNotWorking();
  TUndoGroup undo(*this);
  Copy();
  DeleteSelection();
  // Pasting the cut shapes puts them back where they were.
  SetLastCopyPage(nullptr);
  undo.Close();
}

void TdtpDocument::Paste() {
  CheckNotWorking();
  TUndoGroup undo(*this);
  const std::string text = UseClipboard() ? Clipboard().GetText() : InternalClipboard();
  if (SelectionFromXml(text) == 0) {
    undo.Close();
    return;
  }
  if (CurrentPage() && CurrentPage() == LastCopyPage()) {
    for (int i = 0; i < SelectedCount(); ++i) {
      TdtpShape* s = GetSelection(i);
      const TFloatPoint offset = s->GetPasteOffset();
      s->SetBoundsLeft(s->GetBoundsLeft() + offset.X);
      s->SetBoundsTop(s->GetBoundsTop() + offset.Y);
    }
  }
  SetLastCopyPage(CurrentPage());
  Copy();
  undo.Close();
}

bool TdtpDocument::HasPasteData() const {
  if (!UseClipboard()) return !InternalClipboard().empty();
  const IClipboard& clipboard = Clipboard();
  return clipboard.HasText() && clipboard.GetText().compare(0, 5, "<?xml") == 0;
}

}  // namespace orv
