// Effect blobs travel in undo records and, with styles and saved objects, come from
// outside: any bytes after the first (which picks the effect class among those
// registered) are loaded into a new effect of a shape in a document, saved again,
// rendered through the chain at 64 x 48 pixels (2 dots per mm), and the effect's
// insertion undone. Nothing may crash, leak or run past the end, and an effect read
// from its own XML must write the same XML again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "effects/effect_blob.h"
#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "shapes/shape_kinds.h"
#include "tests/fuzz/fuzz.h"
#include "tests/support/effects/effects.h"

namespace orv::fuzz {

namespace {

std::string EffectXml(TdtpEffect& effect) {
  auto xml = CreateXmlDocument("effect");
  effect.WriteEffectXml(xml->Root());
  return xml->WriteToString();
}

}  // namespace

void FuzzEffectBlob(const uint8_t* data, size_t size) {
  static TdtpDocument* doc = [] {
    RegisterShapeKinds();
    test::RegisterTestEffects();
    auto* d = new TdtpDocument();  // one document, reused
    return d;
  }();
  if (size == 0) return;
  const auto classes = RegisteredEffectClasses();
  // The class the blob's XML names when that is registered, so that a seed keeps its
  // class however many kinds are registered before it; else the first byte picks one.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TdtpEffectClass pickedClass = classes[data[0] % classes.size()].Class;
  std::string pickedName = classes[data[0] % classes.size()].Name;
  if (const size_t at = bytes.find("<ClassName>"); at != std::string_view::npos) {
    const size_t from = at + 11, to = bytes.find('<', from);
    if (to != std::string_view::npos && to - from < 64)
      for (const TEffectClassHolder& h : classes)
        if (h.Name == bytes.substr(from, to - from)) {
          pickedClass = h.Class;
          pickedName = h.Name;
        }
  }
  const TEffectClassInfo& picked = *pickedClass;

  auto created = std::make_unique<TdtpEffectShape>();
  TdtpEffectShape* shape = created.get();
  shape->SetDocBounds(0, 0, 32, 24);
  doc->ShapeAdd(std::move(created));
  doc->ClearUndo();
  TdtpEffect* effect = shape->AddEffectOfClass(&picked, true);
  LastReach().ClassName = pickedName;
  Try([&] {
    LoadEffectFromBlob(*effect, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    LastReach().ReaderRan = true;
    effect->Prepare();
    const std::string blob = SaveEffectToBlob(*effect);

    TdtpEffectPtr again = picked.Create();
    LoadEffectFromBlob(*again, blob);
    if (EffectXml(*again) != EffectXml(*effect)) std::abort();
  });
  Try([&] { (void)shape->RenderToBitmap(64, 48, 0, dtScreen); });
  Try([&] { doc->Undo(); });
  doc->CurrentPage()->FreeShapes();
  doc->ClearUndo();
  doc->Storage()->Clear();
}

}  // namespace orv::fuzz
