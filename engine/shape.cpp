/*
 * Keeps a tree of shapes, each parent owning its children, and routes every edit through undo
 * recording, repainting and change notices. An edit usually records the old state first, alters
 * the field or child list, then calls Invalidate, which asks the document to repaint and resets
 * the ancestors' caches, and Changed, which marks the tree modified and notifies listeners.
 * ExecuteCommand replays a recorded command through these same methods, so replaying an undo
 * records its own redo. Commands find their shape by id, which is why ids are saved with removed
 * or replaced subtrees and put back afterwards.
 */
#include "engine/shape.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/handles.h"
#include "engine/shape_properties.h"
#include "engine/shape_registry.h"
#include "engine/undo.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"
#include "platform/xml/xml.h"

namespace orv {

TdtpShape::TdtpShape() = default;

TdtpShape::~TdtpShape() { FreeCache(); }  // a draw that keeps it under its budget forgets it

// ---- document and tree -----------------------------------------------------------

void TdtpShape::SetDocument(TdtpDocument* document) {
  // An equal document ends the walk here, so the children are not visited either. Joining a
  // document hands out a fresh id to each shape of the subtree; leaving with nullptr keeps the old
  // one. Code that brings a recorded shape back must therefore set the old ids after this has run.
  if (document == FDocument) return;
  FDocument = document;
  if (document) FShapeId = document->NewShapeId();
  Invalidate();
  for (auto& child : FShapes) child->SetDocument(document);
}

// Sets only the back pointer; ownership lies in the parent's FShapes. Invalidate reaches the new
// parent's cache but not the former one's, so RemoveChild and ExtractShape call InvalidateCache on
// the former parent themselves.
void TdtpShape::SetParent(TdtpShape* parent) {
  if (parent == FParent) return;
  FParent = parent;
  Invalidate();
}

TsdStorage* TdtpShape::GetDocumentStorage() const { return FDocument ? FDocument->Storage() : nullptr; }

TdtpShape* TdtpShape::GetShapes(int index) const {
  return index >= 0 && index < static_cast<int>(FShapes.size()) ? FShapes[index].get() : nullptr;
}

int TdtpShape::IndexOfShape(const TdtpShape* shape) const {
  for (size_t i = 0; i < FShapes.size(); ++i)
    if (FShapes[i].get() == shape) return static_cast<int>(i);
  return -1;
}

// A shape counts as holding itself, and nullptr is held by none. The search covers the whole
// subtree, not just the direct children.
bool TdtpShape::HoldsShape(const TdtpShape* p) const {
  if (!p) return false;
  if (p == this) return true;
  for (int i = 0; i < GetShapeCount(); ++i)
    if (const TdtpShape* child = GetShapes(i); child && child->HoldsShape(p)) return true;
  return false;
}

int TdtpShape::GetIndex() const { return FParent ? FParent->IndexOfShape(this) : -1; }

// Takes ownership and returns the new child's index, or -1 for nullptr. The undo record holds the
// index the child is about to get, and undoing it is a DeleteShape of that index.
int TdtpShape::AddShape(std::unique_ptr<TdtpShape> shape) {
  if (!shape) return -1;
  const int index = static_cast<int>(FShapes.size());
  AddIntegerUndo(ckChildInserted, "", index);
  TdtpShape* s = shape.get();
  FShapes.push_back(std::move(shape));
  s->SetDocument(FDocument);
  s->SetParent(this);
  Invalidate();
  Changed();
  return index;
}

void TdtpShape::InsertShape(int index, std::unique_ptr<TdtpShape> shape) {
  if (!shape) return;
  // With three children, an index of 10 becomes 3 and -1 becomes 0. The clamped value is the one
  // recorded, so that undo deletes the child that was really inserted.
  index = std::clamp(index, 0, static_cast<int>(FShapes.size()));
  AddIntegerUndo(ckChildInserted, "", index);
  TdtpShape* s = shape.get();
  FShapes.insert(FShapes.begin() + index, std::move(shape));
  s->SetParent(this);
  s->SetDocument(FDocument);
  Invalidate();
  Changed();
}

// Of all the archive names the child reports, only those of temporary streams are deleted; other
// streams stay in the storage. Without a storage there is nothing to do.
void TdtpShape::DeleteTemporaryStreams(const TdtpShape& child) const {
  TsdStorage* streams = GetDocumentStorage();
  if (!streams) return;
  std::vector<std::string> names;
  child.GetArchiveNames(names);
  for (const auto& name : names)
    if (TsdStorage::IsTempStreamName(name)) streams->DeleteStream(name);
}

// The shared path of DeleteShape and FreeShape; the caller has checked the index. The undo record
// comes first because it needs the child still attached: its index is asked of its parent, and its
// bytes must be read before its streams go.
void TdtpShape::RemoveChild(int index, bool recorded) {
  TdtpShape* child = FShapes[index].get();
  if (recorded) {
    AddShapeUndo(ckShapeState, child);
    Invalidate();
  }
  // The child's scratch images go with it; an undo record carries their bytes.
  DeleteTemporaryStreams(*child);
  // Deselected while the child still has its document, so that the document hears of the selection
  // change.
  child->SetSelected(false);
  if (FDocument) FDocument->DoShapeDestroy(child);
  child->Removing();
  child->SetParent(nullptr);
  child->SetDocument(nullptr);
  // The child may have moved in the list through the hooks; find it again.
  const int at = IndexOfShape(child);
  // Erasing destroys the child, so the pointer must not be used after this.
  if (at >= 0) FShapes.erase(FShapes.begin() + at);
  // The margins and the cache of a group no longer hold the child.
  InvalidateCache();
  if (recorded) Changed();
}

void TdtpShape::DeleteShape(int index) {
  if (index < 0 || index >= static_cast<int>(FShapes.size())) return;
  RemoveChild(index, true);
}

// Like DeleteShape, but with no undo record and no Changed notice. The child's temporary streams
// are deleted here as well, so the removal cannot be taken back.
void TdtpShape::FreeShape(int index) {
  if (index < 0 || index >= static_cast<int>(FShapes.size())) return;
  RemoveChild(index, false);
}

void TdtpShape::DeleteShapes() {
  while (!FShapes.empty()) DeleteShape(0);
}

void TdtpShape::FreeShapes() {
  while (!FShapes.empty()) FreeShape(0);
}

// The exchange is its own inverse: replaying the recorded pair swaps the same two places again.
// Indices that are equal or out of range change nothing and record nothing.
void TdtpShape::ExchangeShapes(int i, int j) {
  const int n = static_cast<int>(FShapes.size());
  if (i < 0 || j < 0 || i >= n || j >= n || i == j) return;
  // Kept for undo: later commands that address children by index (kind 1) must find
  // the same children again.
  AddPropertyUndo(ckChildrenExchanged, "ExchangeShapes", IntToStr(i) + "," + IntToStr(j));
  std::swap(FShapes[i], FShapes[j]);
  FShapes[i]->Invalidate();
  FShapes[j]->Invalidate();
  Changed();
}

// Hands the child to the caller alive, or returns nullptr when it is not a direct child. Unlike
// RemoveChild it calls ForgetShape rather than DoShapeDestroy, and skips the Removing hook.
std::unique_ptr<TdtpShape> TdtpShape::ExtractShape(TdtpShape* shape) {
  const int index = IndexOfShape(shape);
  if (!shape || index < 0) return nullptr;
  // The shape lives on, so its archived streams stay where they are.
  AddShapeUndo(ckShapeState, shape);
  Invalidate();
  if (FDocument) FDocument->ForgetShape(shape);
  shape->SetSelected(false);
  shape->SetParent(nullptr);
  shape->SetDocument(nullptr);
  // Looked up again, because the calls above may have moved the shape in the list.
  const int at = IndexOfShape(shape);
  std::unique_ptr<TdtpShape> out = std::move(FShapes[at]);
  FShapes.erase(FShapes.begin() + at);
  InvalidateCache();
  Changed();
  return out;
}

// For a shape that is not a child the index is -1, which DeleteShape ignores and the caller gets
// back.
int TdtpShape::RemoveShape(TdtpShape* shape) {
  const int index = IndexOfShape(shape);
  DeleteShape(index);
  return index;
}

void TdtpShape::Clear() {
  TUpdateBracket update(*this);
  // Deletes from the end and stops at the first built-in child met, which keeps everything before
  // it too. With children A, built-in B, C and D, the loop removes D and C and leaves A and B.
  for (int i = static_cast<int>(FShapes.size()) - 1; i >= 0; --i) {
    // A deletion may take further children out of the list, so the index is checked against the
    // present size.
    if (i >= static_cast<int>(FShapes.size())) continue;
    if (FShapes[i]->BuiltIn) break;
    DeleteShape(i);
  }
  update.Close();
}

// ---- update bracket and notification ---------------------------------------------

void TdtpShape::EndUpdate() {
  --FUpdateCount;
  // Changed calls made inside the bracket only set FPendingChange; the outermost EndUpdate turns
  // them into one notice. With two nested brackets, the inner one brings the count from 2 to 1 and
  // sends nothing.
  if (FUpdateCount == 0 && FPendingChange) Changed();
  if (FUpdateCount < 0) throw EDocumentError("EndUpdate called more often than BeginUpdate");
}

void TdtpShape::Changed() {
  // Loading goes through the same setters as editing, and must neither mark the document modified
  // nor raise notices.
  if (FDocument && FDocument->IsLoading()) return;
  // The modified flag is set at once, even inside an update bracket; only the notices wait.
  SetModified(true);
  if (FUpdateCount > 0) {
    FPendingChange = true;
    return;
  }
  if (OnChange) OnChange(this);
  if (FDocument) FDocument->DoShapeChanged(this);
  FPendingChange = false;
}

// The shape's own cache stays as it is; the reset starts at the parent, whose picture includes
// this shape. A change to the shape's own cached look needs InvalidateCache on the shape itself.
void TdtpShape::Invalidate() {
  if (FDocument && !FDocument->SilentUpdate()) FDocument->InvalidateShape(this);
  if (FParent) FParent->InvalidateCache();
}

// Repaints without resetting any cache. Selection changes use it.
void TdtpShape::RepaintArea() {
  if (FDocument && !FDocument->SilentUpdate()) FDocument->InvalidateShape(this);
}

void TdtpShape::InvalidateCache() {
  // Walks from this shape up to the root, so each group works out its margins after the shape
  // below it has done so.
  for (TdtpShape* s = this; s; s = s->FParent) {
    s->UpdateCurbs();
    s->FCacheDPM = 0;
  }
}

// The margins in use always start again from the stored ones, so repeated calls do not let them
// grow.
void TdtpShape::UpdateCurbs() {
  FCurbLeft = FStoredCurbLeft;
  FCurbTop = FStoredCurbTop;
  FCurbRight = FStoredCurbRight;
  FCurbBottom = FStoredCurbBottom;
  AdjustMargins(FCurbLeft, FCurbTop, FCurbRight, FCurbBottom);
  if (FGrouped) {
    float l = 0, t = 0, r = 0, b = 0;
    for (const auto& child : FShapes) child->AdjustMargins(l, t, r, b);
    // The largest child margin on any side is applied to all four. If the children leave 1, 4, 2
    // and 0, then m is 4: a stored left margin of 6 stays 6, and a stored right margin of 3
    // becomes 4.
    const float m = std::max(std::max(l, t), std::max(r, b));
    FCurbLeft = std::max(FCurbLeft, m);
    FCurbTop = std::max(FCurbTop, m);
    FCurbRight = std::max(FCurbRight, m);
    FCurbBottom = std::max(FCurbBottom, m);
  }
}

void TdtpShape::AdjustMargins(float& left, float& top, float& right, float& bottom) const {
  // A mirrored shape may show either side at the left, so both get the larger margin: 2 and 5
  // become 5 and 5.
  if (FMirrored) left = right = std::max(left, right);
  if (FFlipped) top = bottom = std::max(top, bottom);
}

void TdtpShape::UpdateShape() {
  InvalidateCache();
  UpdateCurbs();
  Invalidate();
}

void TdtpShape::UpdateShapeTree() {
  InvalidateCache();
  for (auto& child : FShapes) child->UpdateShapeTree();
  UpdateCurbs();
  Invalidate();
}

void TdtpShape::FreeCaches() {
  FreeCache();
  for (auto& child : FShapes) child->FreeCaches();
}

// Resets only this shape's cache and margins; ancestors are not touched, and there is no repaint,
// undo record or notice.
void TdtpShape::SetStoredCurbs(float left, float top, float right, float bottom) {
  FStoredCurbLeft = left;
  FStoredCurbTop = top;
  FStoredCurbRight = right;
  FStoredCurbBottom = bottom;
  UpdateCurbs();
  FCacheDPM = 0;
}

// ---- undo ------------------------------------------------------------------------

void TdtpShape::BeginUndo() { if (FDocument) FDocument->BeginUndo(); }
void TdtpShape::EndUndo() { if (FDocument) FDocument->EndUndo(); }
void TdtpShape::DisableUndo() { if (FDocument) FDocument->DisableUndo(); }
void TdtpShape::EnableUndo() { if (FDocument) FDocument->EnableUndo(); }
void TdtpShape::MergeNextUndo() { if (FDocument) FDocument->MergeNextUndo(); }
// False without a document, as is RedoRecording; code that has seen either return true may use
// FDocument unchecked.
bool TdtpShape::UndoEnabled() const { return FDocument && FDocument->UndoEnabled(); }
bool TdtpShape::RedoRecording() const { return FDocument && FDocument->UndoRunning(); }

// The old value goes to the undo list in normal editing, to the redo list while an undo runs with
// recording off, and nowhere otherwise. Setters therefore need not know whether the user or an
// undo is calling them.
void TdtpShape::AddPropertyUndo(uint8_t kind, const std::string& propName, const std::string& valueText) {
  if (UndoEnabled())
    FDocument->AddUndo(std::make_unique<TdtpCommand>(kind, FShapeId, propName, valueText));
  else if (RedoRecording())
    FDocument->AddRedo(std::make_unique<TdtpCommand>(kind, FShapeId, propName, valueText));
}

void TdtpShape::AddFloatUndo(uint8_t kind, const std::string& propName, float oldValue) {
  AddPropertyUndo(kind, propName, FloatToStr(oldValue));
}
void TdtpShape::AddIntegerUndo(uint8_t kind, const std::string& propName, int64_t oldValue) {
  AddPropertyUndo(kind, propName, IntToStr(oldValue));
}
void TdtpShape::AddBooleanUndo(uint8_t kind, const std::string& propName, bool oldValue) {
  AddPropertyUndo(kind, propName, BoolToText(oldValue));
}
void TdtpShape::AddFontStyleUndo(uint8_t kind, const std::string& propName, TFontStyles oldValue) {
  AddPropertyUndo(kind, propName, FontStylesToText(oldValue));
}

// Finds the property by the address of its field and records the value it holds now, so it must be
// called before the field is written. A field without a row in the property table records nothing.
void TdtpShape::AddRowUndo(const void* field) {
  const TPropertyRow<TdtpShape>* row = Properties().FindField(*this, field);
  if (!row) return;
  const TPropertyValue v = row->Get(*this);
  switch (row->Kind) {
    case pkBool: AddBooleanUndo(ckPropertyValue, row->Name, v != 0); break;
    case pkFloat:
    case pkMm: AddFloatUndo(ckPropertyValue, row->Name, static_cast<float>(v)); break;
    case pkColour: AddIntegerUndo(ckPropertyValue, row->Name, PropertyColourBits(v)); break;
    default: AddIntegerUndo(ckPropertyValue, row->Name, static_cast<int64_t>(v)); break;
  }
}

namespace {

// Parent before children: for A with children B and C, where C holds D, the order is A, B, C, D.
// RestoreIds must walk the same way, or ids would land on the wrong shapes.
void CollectIds(const TdtpShape& shape, std::vector<int32_t>& ids) {
  ids.push_back(shape.ShapeId());
  for (int i = 0; i < shape.GetShapeCount(); ++i) CollectIds(*shape.GetShapes(i), ids);
}

void RestoreIds(TdtpShape& shape, const std::vector<int32_t>& ids, size_t& next) {
  // When the ids run out, the remaining shapes keep the ones they have.
  if (next >= ids.size()) return;
  shape.SetShapeId(ids[next++]);
  for (int i = 0; i < shape.GetShapeCount(); ++i) RestoreIds(*shape.GetShapes(i), ids, next);
}

}  // namespace

// The record of a removed child: its index, its id, its blob as Base64 text, then the
// ids of its descendants in tree order so that their own commands find them again.
void TdtpShape::AddShapeUndo(uint8_t kind, TdtpShape* child) {
  if (kind != ckShapeState || !child || !(UndoEnabled() || RedoRecording())) return;
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteValue<int32_t>(child->GetIndex());
  stream->WriteValue<int32_t>(child->ShapeId());
  const std::string blob = child->ShapeToBlob();
  const std::string text = EncodeBase64(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
  stream->WriteValue<int32_t>(static_cast<int32_t>(text.size()));
  stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  std::vector<int32_t> ids;
  for (int i = 0; i < child->GetShapeCount(); ++i) CollectIds(*child->GetShapes(i), ids);
  stream->WriteValue<int32_t>(static_cast<int32_t>(ids.size()));
  for (int32_t id : ids) stream->WriteValue<int32_t>(id);
  // The command carries the parent's id, since it is the parent that takes the child back, and the
  // class name as its value, from which the child is created.
  auto command = std::make_unique<TdtpCommand>(kind, FShapeId, "ClassName", child->ClassName(), std::move(stream));
  if (UndoEnabled())
    FDocument->AddUndo(std::move(command));
  else
    FDocument->AddRedo(std::move(command));
}

// The record of a shape overwritten in place: its blob, then the ids of its descendants
// in tree order, which the blob does not carry.
void TdtpShape::AddReplaceUndo() {
  if (UndoEnabled() || RedoRecording()) AddReplaceUndo(ReplaceState());
}

// The shape's own id is not in the stream, because the command made from it carries that id.
std::unique_ptr<TMemoryStream> TdtpShape::ReplaceState() const {
  auto stream = std::make_unique<TMemoryStream>();
  const std::string blob = ShapeToBlob();
  stream->WriteValue<int32_t>(static_cast<int32_t>(blob.size()));
  stream->WriteBuffer(blob.data(), static_cast<int64_t>(blob.size()));
  std::vector<int32_t> ids;
  for (int i = 0; i < GetShapeCount(); ++i) CollectIds(*GetShapes(i), ids);
  stream->WriteValue<int32_t>(static_cast<int32_t>(ids.size()));
  for (int32_t id : ids) stream->WriteValue<int32_t>(id);
  return stream;
}

// Takes over a state captured earlier, for callers that must save it before they know whether to
// record it.
void TdtpShape::AddReplaceUndo(std::unique_ptr<TMemoryStream> formerState) {
  if (!formerState || !(UndoEnabled() || RedoRecording())) return;
  auto command =
      std::make_unique<TdtpCommand>(ckShapeReplaced, FShapeId, "ClassName", ClassName(), std::move(formerState));
  if (UndoEnabled())
    FDocument->AddUndo(std::move(command));
  else
    FDocument->AddRedo(std::move(command));
}

// Only the first letter counts: "True" and "yes" are true, while "1" and an empty text are false.
bool TdtpShape::TextToBool(const std::string& s) {
  return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

float TdtpShape::TextToFloat(const std::string& s) { return static_cast<float>(StrToFloat(s)); }

std::string TdtpShape::FontStylesToText(TFontStyles styles) {
  std::string s;
  if (styles & fsBold) s += 'B';
  if (styles & fsItalic) s += 'I';
  if (styles & fsUnderline) s += 'U';
  if (styles & fsStrikeOut) s += 'S';
  return s;
}

// Reads the letters in any order and ignores others, but only capitals count. Bold with underline
// is written as "BU".
TFontStyles TdtpShape::TextToFontStyles(const std::string& s) {
  TFontStyles styles = 0;
  if (s.find('B') != std::string::npos) styles |= fsBold;
  if (s.find('I') != std::string::npos) styles |= fsItalic;
  if (s.find('U') != std::string::npos) styles |= fsUnderline;
  if (s.find('S') != std::string::npos) styles |= fsStrikeOut;
  return styles;
}

void TdtpShape::SetValueByName(const std::string& propName, const std::string& valueText) {
  SetShapeValueByName(Properties(), *this, propName, valueText);
}

bool TdtpShape::ExecuteCommand(const TdtpCommand& command) {
  // Searches depth first for the shape the command names. The result tells whether that shape was
  // found, not whether the command changed anything: an unknown kind still returns true.
  if (command.ShapeId != FShapeId) {
    // The list may change while a child runs the command; walk it by index.
    for (size_t i = 0; i < FShapes.size(); ++i)
      if (FShapes[i]->ExecuteCommand(command)) return true;
    return false;
  }
  switch (command.Kind) {
    case ckPropertyValue:
      SetValueByName(command.PropName, command.PropValue);
      break;
    case ckChildInserted:
      // Text that is no number gives -1, which DeleteShape ignores. The deletion records a
      // ckShapeState command, so insertion and removal undo each other.
      DeleteShape(static_cast<int>(StrToIntDef(command.PropValue, -1)));
      break;
    case ckShapeState: {
      if (!command.Stream) break;
      TMemoryStream& s = *command.Stream;
      // Writing left the position at the end of the stream.
      s.SetPosition(0);
      const int32_t index = s.ReadValue<int32_t>();
      const int32_t id = s.ReadValue<int32_t>();
      const int32_t length = s.ReadValue<int32_t>();
      // Checked against the bytes that are left before the text is allocated, so that a damaged
      // length cannot ask for a huge buffer.
      if (length < 0 || length > s.Size() - s.Position()) throw EReadError("Stream read error");
      std::string text(static_cast<size_t>(length), '\0');
      s.ReadBuffer(text.data(), length);
      std::vector<int32_t> ids;
      // A record may end after the blob text; the descendants then keep the ids they are given on
      // loading.
      if (s.Size() - s.Position() >= 4) {
        const int32_t count = s.ReadValue<int32_t>();
        // Each id takes four bytes, so with 12 bytes left a count above 3 is refused.
        if (count < 0 || count > (s.Size() - s.Position()) / 4) throw EReadError("Stream read error");
        ids.resize(static_cast<size_t>(count));
        for (auto& v : ids) v = s.ReadValue<int32_t>();
      }
      std::unique_ptr<TdtpShape> created = CreateShapeOfClass(command.PropValue);
      TdtpShape* shape = created.get();
      // Inserted before its blob is read, so that the shape already has its parent and document
      // while it loads. Ownership passes to the list here; the raw pointer taken above stays
      // valid.
      InsertShape(index, std::move(created));
      const std::vector<uint8_t> blob = DecodeBase64(text);
      shape->ShapeFromBlob(std::string(blob.begin(), blob.end()));
      // The margins of this shape took the child in while it was still blank.
      InvalidateCache();
      // InsertShape may have given the shape a new id; other recorded commands still address it by
      // the old one.
      shape->SetShapeId(id);
      // One position runs on through all the children, as their ids lie in a single list.
      size_t next = 0;
      for (int i = 0; i < shape->GetShapeCount(); ++i) RestoreIds(*shape->GetShapes(i), ids, next);
      break;
    }
    case ckShapeReplaced: {
      if (!command.Stream) break;
      TMemoryStream& s = *command.Stream;
      s.SetPosition(0);
      const int32_t length = s.ReadValue<int32_t>();
      if (length < 0 || length > s.Size() - s.Position()) throw EReadError("Stream read error");
      std::string blob(static_cast<size_t>(length), '\0');
      s.ReadBuffer(blob.data(), length);
      std::vector<int32_t> ids;
      const int32_t count = s.ReadValue<int32_t>();
      if (count < 0 || count > (s.Size() - s.Position()) / 4) throw EReadError("Stream read error");
      ids.resize(static_cast<size_t>(count));
      for (auto& v : ids) v = s.ReadValue<int32_t>();
      // The inverse first, from the state about to go, so that Redo brings it back.
      AddReplaceUndo();
      // Where the state about to go is drawn: the former state may lie elsewhere.
      Invalidate();
      const int32_t id = FShapeId;
      {
        // Covers both the clearing and the reload, so that they add no commands beside the one
        // replace record. It is optional because a shape without a document has nothing to pause.
        std::optional<TRecordingPaused<TdtpDocument>> paused;
        if (FDocument) paused.emplace(*FDocument);
        Clear();
        ShapeFromBlob(blob);
      }
      // Commands recorded for this shape go on naming the id it had before the reload.
      FShapeId = id;
      size_t next = 0;
      for (int i = 0; i < GetShapeCount(); ++i) RestoreIds(*GetShapes(i), ids, next);
      Invalidate();
      Changed();
      break;
    }
    case ckChildrenExchanged: {
      const auto parts = SplitString(command.PropValue, ',');
      // "2,5" exchanges children 2 and 5. A part that is no number becomes -1, which
      // ExchangeShapes refuses.
      if (parts.size() == 2)
        ExchangeShapes(static_cast<int>(StrToIntDef(parts[0], -1)), static_cast<int>(StrToIntDef(parts[1], -1)));
      break;
    }
    default:
      break;
  }
  return true;
}

// ---- simple properties -----------------------------------------------------------

void TdtpShape::SetMasterAlpha(int v) {
  if (v == FMasterAlpha) return;
  AddFloatUndo(ckPropertyValue, "MasterAlpha", static_cast<float>(FMasterAlpha));
  FMasterAlpha = v;
  Invalidate();
  Changed();
}

// Name, tag and anchors record no undo and repaint nothing; they only report the change.
void TdtpShape::SetName(const std::string& v) {
  if (v == FName) return;
  FName = v;
  Changed();
}

bool TdtpShape::GetShowHint() const {
  // The document's setting wins only while the shape follows its parent and has a document;
  // otherwise its own flag counts.
  if (FParentShowHint && FDocument) return FDocument->ShowHint();
  return FShowHint;
}

void TdtpShape::SetTag(int32_t v) {
  if (v == FTag) return;
  FTag = v;
  Changed();
}

void TdtpShape::SetAnchors(uint16_t v) {
  if (v == FAnchors) return;
  FAnchors = v;
  Changed();
}

void TdtpShape::SetVisible(bool v) {
  if (v == FVisible) return;
  // A shape is deselected before it is hidden, so that no hidden shape stays selected through this
  // call.
  if (!v) SetSelected(false);
  FVisible = v;
  Invalidate();
  Changed();
}

void TdtpShape::SetSelected(bool v) {
  if (v == FSelected) return;
  // Only selecting can be refused; deselecting always works, even after selection has been
  // disallowed.
  if (v && !FAllowSelect) return;
  FSelected = v;
  if (FDocument) FDocument->DoSelectionChanged();
  RepaintArea();
}

void TdtpShape::SetAllowSelect(bool v) {
  if (v == FAllowSelect) return;
  RepaintArea();
  FAllowSelect = v;
  RepaintArea();
}

void TdtpShape::SetGrouped(bool v) {
  if (v == FGrouped) return;
  FGrouped = v;
  UpdateShape();
}

void TdtpShape::SetFlipped(bool v) {
  if (v == FFlipped) return;
  FFlipped = v;
  RotateAroundCenter(-FDocAngle);
  // Recorded after the turn it makes, so that Undo sets the flag back (turning again)
  // before the old angle and place return.
  AddBooleanUndo(ckPropertyValue, "Flipped", !v);
  // The flag decides whether AdjustMargins evens out top and bottom, so the margins must be worked
  // out again.
  UpdateShapeTree();
  Changed();
}

void TdtpShape::SetMirrored(bool v) {
  if (v == FMirrored) return;
  FMirrored = v;
  RotateAroundCenter(-FDocAngle);
  // Recorded after the turn it makes, so that Undo sets the flag back (turning again)
  // before the old angle and place return.
  AddBooleanUndo(ckPropertyValue, "Mirrored", !v);
  UpdateShapeTree();
  Changed();
}

void TdtpShape::SetModified(bool v) {
  // Clearing runs down to all descendants, while setting runs up through the parents to the
  // document. One changed child thus marks every group around it, but not its siblings.
  if (!v) {
    FModified = false;
    for (auto& child : FShapes) child->SetModified(false);
    return;
  }
  FModified = true;
  if (FParent) FParent->SetModified(true);
  // Silent updates (scratch documents of previews) leave the document unmodified.
  if (FDocument && !FDocument->SilentUpdate()) FDocument->SetModified(true);
}

void TdtpShape::SetPreserveAspect(bool v) {
  if (v == FPreserveAspect) return;
  if (v) LockAspectRatio();
  FPreserveAspect = v;
}

void TdtpShape::SetAdjusting(bool v) {
  if (v == FAdjusting) return;
  FAdjusting = v;
  // Only the end of an adjustment renders again; its start just sets the flag.
  if (!v) Rerender();
}

void TdtpShape::AssignEvents(const TdtpShape* source) {
  if (!source) return;
  // Children are paired by position and must be of exactly the same class; a pair that differs is
  // skipped with everything below it. The handlers are overwritten even where the source has none.
  for (int i = 0; i < GetShapeCount(); ++i) {
    const TdtpShape* other = source->GetShapes(i);
    TdtpShape* mine = GetShapes(i);
    if (other && typeid(*other) == typeid(*mine)) mine->AssignEvents(other);
  }
  OnChange = source->OnChange;
  OnResize = source->OnResize;
  OnDblClick = source->OnDblClick;
}

}  // namespace orv
