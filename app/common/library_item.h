// A library item on its way to the page, as the library judged it: what it is (a saved
// object, a style, a text effect, a picture) and where it goes (the shape it applies to,
// a mask first, then a new shape, a replaced picture or a frame around a photo). The
// library decides; the shell places it.
#pragma once

#include <QString>

#include <string>

#include "platform/gfx/geometry.h"

class QObject;

namespace orv {

class TdtpShape;

enum class TLibraryItemKind {
  likNothing,      // no file, or a mask with no shape to take it: only the undo bracket
  likSavedObject,  // the style view's "objects": placed at the next click
  likStyle,        // a style file onto Target
  likTextEffect,   // a text effect onto Target
  likRefused,      // a file the picture library does not read: Refusal says why
  likPicture,      // a picture: the mask first when MaskPicture is set, then Placement
};

enum class TPicturePlacement {
  ppNone,         // the mask alone, or a drop that missed the page
  ppMetafile,     // a new metafile shape at At
  ppReplace,      // into Target's picture, or a new shape beside it, as the user answers
  ppFrameEffect,  // a frame effect around Target, a photo or clipart
  ppInsert,       // a new shape of ShapeKind, selected and focused
};

struct TLibraryItem {
  QObject* Source = nullptr;  // the view it comes from, when known
  QString SourceName;         // that view's objectName
  TLibraryItemKind Kind = TLibraryItemKind::likNothing;
  QString File;
  std::string Refusal;
  // The shape a style, text effect or frame effect goes to; for ppReplace, the focused
  // shape whose picture the new one would replace.
  TdtpShape* Target = nullptr;
  // A mask picture (the file itself, or its ".msk") put on MaskTarget before the placement.
  QString MaskPicture;
  TdtpShape* MaskTarget = nullptr;
  bool MaskOnly = false;  // from the masks' tab: nothing is placed after the mask
  TPicturePlacement Placement = TPicturePlacement::ppNone;
  TPoint At;  // the client point of the drop; (0, 0) for a double-click
  bool DoubleClick = false;
  std::string ShapeKind;  // "Photo", "Clipart", "Frame", the background's name or empty
  // The frame or background the new shape takes the place of, once its picture is in.
  TdtpShape* Superseded = nullptr;
  bool StyleView() const { return Kind == TLibraryItemKind::likSavedObject || Kind == TLibraryItemKind::likStyle; }
};

}  // namespace orv
