#pragma once

namespace velt::forms {

// Forms give every place and size in twips (1440 to the inch). They convert
// to pixels at 96 dpi, that is 15 twips to the pixel, whatever the screen:
// the layouts were drawn for that density and the fonts of the forms are
// sized in pixels to match.
inline constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero (1000 twips are 67 pixels).
constexpr int twipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

}  // namespace velt::forms
