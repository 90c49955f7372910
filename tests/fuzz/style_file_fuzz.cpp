// Style, text-effect and object files come from anywhere a user finds them: any bytes
// after the first (which picks the kind) are read as such a file and put on a photo and
// on a text inside one undo group, as the main window does. The chain gets all of the
// file's effects or keeps what it had, the group is closed however the reading ends,
// and one undo gives the chain back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/io/style_reader.h"
#include "effects/effect_shape.h"
#include "effects/filter_effects.h"
#include "effects/transparent_effect.h"
#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "engine/page.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_shape.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

namespace {

std::string ChainXml(TdtpEffectShape& shape) {
  auto xml = CreateXmlDocument("chain");
  for (int i = 0; i < shape.EffectCount(); ++i) shape.GetEffects(i)->WriteEffectXml(xml->Root().NodeNew("Effect"));
  return xml->WriteToString();
}

template <class T> T* AddShape(TdtpDocument& doc) {
  auto owned = std::make_unique<T>();
  owned->SetDocBounds(5, 5, 30, 20);
  T* shape = owned.get();
  doc.CurrentPage()->AddShape(std::move(owned));
  return shape;
}

}  // namespace

void FuzzStyleFile(const uint8_t* data, size_t size) {
  static TdtpDocument* doc = [] {
    RegisterShapeKinds();
    return new TdtpDocument();  // one document, reused
  }();
  if (size == 0) return;
  const int kind = data[0] % 3;
  const char* root = kind == 0 ? StyleRootName : kind == 1 ? TextEffectRootName : ObjectRootName;
  ++data;
  --size;

  TdtpEffectShape* targets[] = {AddShape<TdtpCropBitmap>(*doc), AddShape<TdtpTextShape>(*doc)};
  for (TdtpEffectShape* target : targets) {
    target->AddEffectOfClass(EffectClassOf<TdtpTransparentEffect>(), true);
    target->AddEffectOfClass(EffectClassOf<TdtpBlurEffect>(), true);
  }
  doc->ClearUndo();

  for (TdtpEffectShape* target : targets) {
    const std::string before = ChainXml(*target);
    const int groups = doc->UndoGroupCount();
    Try([&] {
      TUndoGroup group(*doc);
      auto xml = ReadStyleXml(data, size, root);
      if (kind == 0) ApplyEffectStyle(xml->Root(), *target);
      else if (kind == 1) ApplyTextEffect(xml->Root(), *target);
      else {
        std::unique_ptr<TdtpShape> shape = ReadObjectShape(xml->Root());
        (void)shape->RenderToBitmap(32, 24, 2, dtScreen);
      }
      group.Close();
    });
    if (doc->UndoGroupCount() != groups) std::abort();
    const std::string after = ChainXml(*target);
    if (after != before) {
      // All of the file's effects came: undo gives the chain back as it was.
      Try([&] { (void)target->RenderToBitmap(32, 24, 0, dtScreen); });
      doc->Undo();
      if (ChainXml(*target) != before) std::abort();
    }
    doc->ClearUndo();
  }
  doc->CurrentPage()->FreeShapes();
  doc->ClearUndo();
  doc->Storage()->Clear();
}

}  // namespace orv::fuzz
