/*
 * Gives each slider table's effect class a factory that builds an InlayEditor from that table.
 */
#include <memory>

#include "panels/effects/inlay_classes.h"
#include "panels/effects/slider_inlays.h"

namespace orv {

void RegisterSliderInlays() {
  // The factories keep references to the tables, which must outlive them.
  for (const TInlayTable& table : SliderInlayTables())
    RegisterInlayClass(table.EffectClass, table.ClassName,
                       [&table](IPanelHost& host, QWidget* parent) -> std::unique_ptr<TfrInlay> {
                         return std::make_unique<InlayEditor>(host, table, parent);
                       });
}

}  // namespace orv
