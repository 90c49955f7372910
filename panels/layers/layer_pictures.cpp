#include "panels/layers/layer_pictures.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library: nothing would pull them into the program
// unless something calls their initialiser, which has to be named outside a namespace.
static void InitLayerPictures() { Q_INIT_RESOURCE(layers); }

namespace orv {

QPixmap LayerPicture(const QString& name, QSize size) {
  static const bool initialised = (InitLayerPictures(), true);
  (void)initialised;
  static QHash<QString, QPixmap> kept;
  const QString key = name + '/' + QString::number(size.width()) + 'x' + QString::number(size.height());
  if (auto found = kept.constFind(key); found != kept.constEnd()) return *found;
  QPixmap picture;
  QSvgRenderer renderer(":/layers/" + name);
  if (renderer.isValid() && !size.isEmpty()) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    picture = QPixmap::fromImage(image);
  }
  kept.insert(key, picture);
  return picture;
}

}  // namespace orv
