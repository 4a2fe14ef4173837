#pragma once

#include <QByteArray>
#include <QImage>

// The application icon (plate and mark) as files for the desktop's icon theme: the same paths
// that the windows draw, written out as SVG or drawn into a square picture.
namespace BrandArtwork {

// An SVG document on the 64-unit design grid.
QByteArray svg();
// The icon drawn at size × size pixels on a transparent ground.
QImage image(int size);

} // namespace BrandArtwork
