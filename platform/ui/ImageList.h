#pragma once
// Pictures of one size, taken by position (ImageIndex).

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QVector>

class TImageList : public QObject {
  Q_OBJECT

 public:
  TImageList(QObject* parent, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Appends a picture, scaled to the list's size when it has another.
  void Add(const QPixmap& picture);
  // The picture at index; an empty icon outside the list.
  QIcon GetIcon(int index) const;

 private:
  int width_;
  int height_;
  QVector<QPixmap> images_;
};
