#pragma once

namespace velt::forms {

// The Screen object of form code.
//
// MousePointer: vbHourglass shows the busy pointer over every window of the
// process, vbDefault gives the normal pointer back. Setting it does not
// count: any number of vbHourglass is ended by one vbDefault, and vbDefault
// without a prior vbHourglass does nothing harmful. The pointer is one entry
// of Qt's override-cursor stack, pushed on the first non-default value and
// popped on vbDefault. Callable from any thread (applied on the GUI thread,
// the last value wins); without a QApplication only the value is kept.
//
// Width, Height: the primary screen in twips (1024 x 768 pixels without one).
class ScreenObject {
public:
    int MousePointer() const;
    void setMousePointer(int pointer);
    int Width() const;
    int Height() const;
    int TwipsPerPixelX() const;
    int TwipsPerPixelY() const;
};

extern ScreenObject Screen;

}  // namespace velt::forms
