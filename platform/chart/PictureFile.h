#pragma once
// The one writer of chart pictures: the charting control's export and the
// analysis views that draw their charts themselves save through it, so every
// chart picture has the same format.

#include <QString>

class QImage;

namespace velt::chart {

// Writes `image` to `path`, whole or not at all (an earlier file of that name
// stays until the new one is complete): a Windows bitmap of 24 bits per pixel
// (no colour table, pixel rows from offset 54, bottom row first), or PNG when
// the path ends in ".png" (any case). Returns an empty text when written,
// otherwise the reason as a message shows it: a Korean sentence (a full
// disk, no permission ...) and, on a line of its own, the path in
// parentheses.
QString WritePictureFile(const QImage& image, const QString& path);

}  // namespace velt::chart
