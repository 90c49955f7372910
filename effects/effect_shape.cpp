/*
 * Keeps a shape's ordered list of effects in step with undo, the file and the shape's margins.
 * Edits share one path: the shape is invalidated, a record is filed while the old state still
 * stands, the list changes, then UpdateShape and Changed follow. ExecuteCommand replays a record
 * through these same edits, so the opposite record is filed along the way when recording is on.
 * Records address effects by zero-based position, so they fit only the list order they were filed
 * against. Reading XML skips this path and places effects directly.
 */
#include "effects/effect_shape.h"

#include <utility>

#include "effects/effect_blob.h"
#include "effects/effect_registry.h"
#include "engine/document.h"
#include "engine/io/storage.h"
#include "engine/undo.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"

namespace orv {

TdtpEffectShape::TdtpEffectShape() = default;

// The effects go first: an effect may ask its owner on the way out.
TdtpEffectShape::~TdtpEffectShape() { FEffects.clear(); }

// ---- the effect list ---------------------------------------------------------------

TdtpEffect* TdtpEffectShape::GetEffects(int index) const {
  return index >= 0 && index < EffectCount() ? FEffects[static_cast<size_t>(index)].get() : nullptr;
}

// Compares addresses, so an equal but separate effect is not found.
int TdtpEffectShape::IndexOfEffect(const TdtpEffect* effect) const {
  if (!effect) return -1;
  for (size_t i = 0; i < FEffects.size(); ++i)
    if (FEffects[i].get() == effect) return static_cast<int>(i);
  return -1;
}

// The bare step under adding, inserting and reading: no record and no repaint. The index must
// already lie in 0 to EffectCount(), and the effect must not be null. The raw pointer is taken
// first because the move empties the smart one.
void TdtpEffectShape::PlaceEffect(int index, TdtpEffectPtr effect) {
  TdtpEffect* e = effect.get();
  FEffects.insert(FEffects.begin() + index, std::move(effect));
  e->SetShape(this);
}

int TdtpEffectShape::AddEffect(TdtpEffectPtr effect) {
  if (!effect) return -1;
  const int index = EffectCount();
  Invalidate();
  // The record comes before the placement, so the index is the one the effect is about to take:
  // with three effects in the list, it is 3.
  AddEffectUndo(ckEffectInserted, effect.get(), "", "", index);
  PlaceEffect(index, std::move(effect));
  UpdateShape();
  Changed();
  return index;
}

TdtpEffect* TdtpEffectShape::AddEffectOfClass(TdtpEffectClass effectClass, bool enabled) {
  if (!effectClass) return nullptr;
  TdtpEffectPtr effect = effectClass->Create();
  effect->SetEnabled(enabled);  // before it has an owner: no record, no repaint
  TdtpEffect* e = effect.get();
  AddEffect(std::move(effect));
  return e;
}

void TdtpEffectShape::InsertEffect(int index, TdtpEffectPtr effect) {
  if (!effect || index < 0 || index > EffectCount()) return;  // the effect goes with the pointer
  Invalidate();
  AddEffectUndo(ckEffectInserted, effect.get(), "", "", index);
  PlaceEffect(index, std::move(effect));
  UpdateShape();
  Changed();
}

TdtpEffect* TdtpEffectShape::InsertEffectOfClass(int index, TdtpEffectClass effectClass, bool enabled) {
  if (!effectClass) return nullptr;
  TdtpEffectPtr effect = effectClass->Create();
  effect->SetEnabled(enabled);
  // Checked here although InsertEffect checks too: it would destroy the effect on a bad index, and
  // this method would then return a dangling pointer.
  if (index < 0 || index > EffectCount()) return nullptr;  // the new effect goes again
  TdtpEffect* e = effect.get();
  InsertEffect(index, std::move(effect));
  return e;
}

void TdtpEffectShape::DeleteTemporaryStreams(const TdtpEffect& effect) const {
  TsdStorage* storage = GetDocumentStorage();
  if (!storage) return;
  std::vector<std::string> names;
  effect.GetArchiveNames(names);
  // An effect may also name streams that are not temporary; those stay in the storage.
  for (const auto& name : names)
    if (TsdStorage::IsTempStreamName(name)) storage->DeleteStream(name);
}

void TdtpEffectShape::DeleteEffect(int index) {
  TdtpEffect* effect = GetEffects(index);
  if (!effect) return;
  Invalidate();
  // Must run before the streams are deleted and the effect is moved out, since the record saves
  // the whole effect into a blob.
  AddEffectUndo(ckEffectDeleted, effect, "", "", index);
  // The effect's scratch pictures go with it, recorded or not: a record carries their
  // bytes, and without one nothing would ever remove them from the file.
  DeleteTemporaryStreams(*effect);
  // Taken out of the list before it is destroyed, so that its destructor does not run while the
  // list still holds it.
  TdtpEffectPtr gone = std::move(FEffects[static_cast<size_t>(index)]);
  FEffects.erase(FEffects.begin() + index);
  gone.reset();
  UpdateShape();
  Changed();
}

int TdtpEffectShape::RemoveEffect(TdtpEffect* effect) {
  const int index = IndexOfEffect(effect);
  // An effect that is not in the list gives -1, which DeleteEffect ignores.
  DeleteEffect(index);
  return index;
}

void TdtpEffectShape::ExchangeEffects(int index1, int index2) {
  const int n = EffectCount();
  if (index1 == index2 || index1 < 0 || index2 < 0 || index1 >= n || index2 >= n) return;
  Invalidate();
  // Recorded: the property and deletion records address effects by index, and must
  // find the same effects again after a reorder is undone.
  AddEffectUndo(ckEffectsExchanged, nullptr, IntToStr(index1) + "," + IntToStr(index2), "", index1);
  std::swap(FEffects[static_cast<size_t>(index1)], FEffects[static_cast<size_t>(index2)]);
  UpdateShape();
  Changed();
}

TdtpEffect* TdtpEffectShape::FindEffectOfClass(TdtpEffectClass effectClass) const {
  if (!effectClass) return nullptr;
  for (const auto& e : FEffects)
    if (effectClass->Includes(*e)) return e.get();
  return nullptr;
}

// ---- undo --------------------------------------------------------------------------

void TdtpEffectShape::AddEffectUndo(uint8_t kind, TdtpEffect* effect, const std::string& value,
                                    const std::string& propName, int index) {
  // While undo is enabled the record goes to the undo list, even if redo recording is on too; with
  // neither, nothing is built.
  if (!UndoEnabled() && !RedoRecording()) return;
  TdtpCommandPtr command;
  // The kind says what was done, and replaying does the reverse. Insertion keeps the index as
  // value; deletion keeps the index as name, the class as value and the blob in the stream; a
  // change to Blur on effect 2 is named "2.Blur" and holds the old value; an exchange holds both
  // indexes, such as "1,3".
  switch (kind) {
    case ckEffectInserted:
      command = std::make_unique<TdtpCommand>(kind, ShapeId(), "", IntToStr(index));
      break;
    case ckEffectDeleted: {
      if (!effect) return;
      const std::string blob = SaveEffectToBlob(*effect);
      auto stream = std::make_unique<TMemoryStream>();
      stream->WriteValue<int32_t>(static_cast<int32_t>(blob.size()));
      stream->WriteBuffer(blob.data(), static_cast<int64_t>(blob.size()));
      command = std::make_unique<TdtpCommand>(kind, ShapeId(), IntToStr(index), effect->ClassName(), std::move(stream));
      break;
    }
    case ckEffectChanged:
      command = std::make_unique<TdtpCommand>(kind, ShapeId(), IntToStr(index) + "." + propName, value);
      break;
    case ckEffectsExchanged:
      command = std::make_unique<TdtpCommand>(kind, ShapeId(), "ExchangeEffects", value);
      break;
    default:
      return;
  }
  if (UndoEnabled())
    FDocument->AddUndo(std::move(command));
  else
    FDocument->AddRedo(std::move(command));
}

namespace {

// The blob of a deletion record: its length, then its bytes.
std::string RecordBlob(const TdtpCommand& command) {
  if (!command.Stream) return {};
  TMemoryStream& s = *command.Stream;
  // Writing left the position at the end, so reading has to start over.
  s.SetPosition(0);
  const int32_t length = s.ReadValue<int32_t>();
  // Checked before the string is allocated: in a stream of 104 bytes the length takes 4, so 100 is
  // accepted and 101 raises.
  if (length < 0 || length > s.Size() - s.Position()) throw EReadError("Stream read error");
  std::string blob(static_cast<size_t>(length), '\0');
  s.ReadBuffer(blob.data(), length);
  return blob;
}

}  // namespace

bool TdtpEffectShape::ExecuteCommand(const TdtpCommand& command) {
  const bool effectKind = command.Kind == ckEffectInserted || command.Kind == ckEffectDeleted ||
                          command.Kind == ckEffectChanged || command.Kind == ckEffectsExchanged;
  if (command.ShapeId != ShapeId() || !effectKind) return TdtpShape::ExecuteCommand(command);
  switch (command.Kind) {
    case ckEffectInserted:
      // Deleting files a deletion record in turn, which is how the effect can be brought back with
      // its values.
      DeleteEffect(static_cast<int>(StrToInt(command.PropValue)));
      break;
    case ckEffectDeleted: {
      const int index = static_cast<int>(StrToInt(command.PropName));
      // Taken apart before the effect is placed, so a damaged record places nothing.
      TArchiveBlob parts = ReadArchiveBlob(RecordBlob(command));
      if (index < 0 || index > EffectCount()) break;
      TdtpEffectPtr created = CreateEffectOfClass(command.PropValue);
      TdtpEffect* effect = created.get();
      InsertEffect(index, std::move(created));
      // Loaded only after the insertion, when the effect already has its shape and can reach the
      // document through it. Prepare then works on the loaded values, and the shape is updated a
      // second time because the insertion saw only a blank effect.
      LoadEffectFromBlob(*effect, parts);
      effect->Prepare();
      UpdateShape();
      break;
    }
    case ckEffectChanged: {
      // Split at the first dot, so a property name may itself contain dots. An index that no
      // longer exists is passed over.
      const size_t dot = command.PropName.find('.');
      const std::string indexText = command.PropName.substr(0, dot);
      const std::string name = dot == std::string::npos ? std::string() : command.PropName.substr(dot + 1);
      if (TdtpEffect* effect = GetEffects(static_cast<int>(StrToInt(indexText)))) effect->SetValueByName(name, command.PropValue);
      break;
    }
    case ckEffectsExchanged: {
      // An exchange is its own reverse, so the same pair serves both undo and redo.
      const auto parts = SplitString(command.PropValue, ',');
      if (parts.size() == 2)
        ExchangeEffects(static_cast<int>(StrToInt(parts[0])), static_cast<int>(StrToInt(parts[1])));
      break;
    }
  }
  return true;
}

// ---- shape hooks -------------------------------------------------------------------

void TdtpEffectShape::GetArchiveNames(std::vector<std::string>& list) const {
  TdtpShape::GetArchiveNames(list);
  for (const auto& e : FEffects) e->GetArchiveNames(list);
}

bool TdtpEffectShape::NeedsBitmapPass() const {
  if (TdtpShape::NeedsBitmapPass()) return true;
  for (const auto& e : FEffects)
    if (e->Enabled()) return true;
  return false;
}

void TdtpEffectShape::AdjustMargins(float& left, float& top, float& right, float& bottom) const {
  // Disabled effects are asked too; whether they widen the margins is left to ExpandMargins.
  for (const auto& e : FEffects) e->ExpandMargins(left, top, right, bottom);
  TdtpShape::AdjustMargins(left, top, right, bottom);
}

void TdtpEffectShape::Clear() {
  // Unlike DeleteEffect, this files no records and leaves the temporary streams alone.
  FEffects.clear();
  TdtpShape::Clear();
}

void TdtpEffectShape::ReadShapeXml(TXmlNode node) {
  TdtpShape::ReadShapeXml(node);
  // Reading records nothing: a shape read back by an undo must not leave records of
  // its own effects behind.
  for (TXmlNode element : node.NodesByName("Effect")) {
    // An unknown class name still yields a plain effect, so the effects after it keep their
    // positions.
    TdtpEffectPtr created = CreateEffectOfClass(element.ReadString("ClassName", ""));
    TdtpEffect* effect = created.get();
    PlaceEffect(EffectCount(), std::move(created));
    effect->ReadEffectXml(element);
    effect->Prepare();
  }
  // The margins the effects and the children just read give, not those the file held
  // (which a group worked out while its children were still blank).
  UpdateCurbs();
}

void TdtpEffectShape::WriteShapeXml(TXmlNode node) {
  TdtpShape::WriteShapeXml(node);
  if (!node) return;
  for (size_t i = 0; i < FEffects.size(); ++i) {
    TXmlNode element = node.NodeNew("Effect");
    // Counted from 1 here, while the records count from 0; ReadShapeXml goes by the order of the
    // elements.
    element.SetAttribute("Index", std::to_string(i + 1));
    FEffects[i]->WriteEffectXml(element);
  }
}

}  // namespace orv
