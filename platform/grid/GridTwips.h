#pragma once

namespace velt::grid {

// Sizes of the grid (column widths, row heights, cell rectangles, mouse
// positions) are given in twips, as the forms give every size. The forms
// runtime converts at 96 dpi, 15 twips to the pixel; the grid uses the same
// numbers so that a cell rectangle read from the grid lays an editor exactly
// over the cell.
inline constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel (1000 twips are 67 pixels).
constexpr int twipsToPixels(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace velt::grid
