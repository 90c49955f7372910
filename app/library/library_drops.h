// What a library item is and where it goes on the page: a thumbnail of the library strip
// or of the style view, dragged over the page, dropped on it or double-clicked. The
// library judges the item against the tab it comes from and the shapes under it; the
// shell places what it is handed.
#pragma once

#include <QString>

#include <string>

#include "app/common/library_item.h"

class QObject;

namespace orv {

class TdtpDocument;
class TLibraryController;

// Whether a file is a metafile by its extension (".wmf", ".emf").
bool IsMetafileName(const QString& file);
// Whether the picture library reads the file: by its first bytes, or a metafile. When
// it does not, why is the reader's to say, in its own words.
bool RecognisedPicture(const QString& file, std::string* why = nullptr);
// Whether a client point lies on the document's client area.
bool InsideDocument(const TdtpDocument& doc, TPoint p);

class TLibraryDrops {
public:
  explicit TLibraryDrops(TLibraryController& library) : FLibrary(library) {}

  // A library item over the page: whether it is taken there. The shape it would go to
  // is shown selected and named in the drag's FDropTarget; replaceMode tells whether a
  // drop would go into the picture of the photo or clipart under it.
  bool DragOver(const QString& sourceName, const QString& file, TPoint at, bool& replaceMode);
  // The item dropped at a client point (doubleClick false) or double-clicked.
  TLibraryItem Resolve(const QString& sourceName, const QString& file, TPoint at, bool doubleClick,
                       bool replaceMode) const;
  // The item a double-click hands over: the one the view took last, over no shape of a drag.
  TLibraryItem DoubleClicked(QObject* source) const;
  // The picture of item index of the view named sourceName, or its info text.
  QString ThumbnailFile(const QString& sourceName, int index) const;

private:
  TLibraryController& FLibrary;
};

}  // namespace orv
