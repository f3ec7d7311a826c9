/*
 * Keeps pictures at the list's one size. Add stores a fitting picture as it is and a scaled copy
 * otherwise, and GetIcon wraps the stored picture at a position.
 */
#include "platform/ui/ImageList.h"

TImageList::TImageList(QObject* parent, int width, int height)
    : QObject(parent), width_(width), height_(height) {}

void TImageList::Add(const QPixmap& picture) {
  if (picture.width() == width_ && picture.height() == height_) {
    images_.push_back(picture);
  } else {
    // The aspect ratio is ignored, so a 32x16 picture in a 16x16 list is squeezed to 16x16.
    images_.push_back(picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
}

QIcon TImageList::GetIcon(int index) const {
  if (index < 0 || index >= Count()) return QIcon();
  return QIcon(images_[index]);
}
