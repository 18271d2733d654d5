#pragma once
// A form: a top-level window with controls, public members and the life
// cycle that form code relies on.
//
// The form object outlives its window. Unload closes the window (as its
// close box does, so a program ends when its last window was unloaded, by
// code or by the close box), ends a modal Show and stops the form's timers,
// but the object with its members and
// controls stays until its owner destroys it, so the opener reads public
// members (results, choices) after Show(vbModal) has returned. Show on an
// unloaded form loads it again: Form_Load runs again and must set the
// controls up afresh, as every form's Load does.
//
// Life cycle, each a virtual hook the derived form overrides:
//   Form_Initialize   once per object, before its first Load (C++ cannot
//                     call the derived class from the base constructor)
//   Form_Load         on Show or Load of an unloaded form
//   Form_Resize       after the size changed (also while hidden during
//                     Load) and when the window is first shown
//   Form_QueryUnload  before an unload; Cancel = 1 keeps the form. UnloadMode
//                     is vbFormControlMenu for the window's close box,
//                     vbFormCode for Unload
//   Form_Unload       after QueryUnload; Cancel = 1 keeps the form
//   Form_Terminate    not called by the base: a form that needs it calls it
//                     from its own destructor
// The close box runs QueryUnload and Unload and nothing else: no handler of
// the form's buttons.
//
// Load failure: when Form_Load throws, Show and Load pass its exception on
// unchanged; when Form_Load unloads the form itself (a viewer that cannot
// show its file), they throw FormsError 364. Either way the form is left
// unloaded and hidden, and the opener's error path takes over, as the modal
// show of the original runtime fails.
//
// Show(vbModal) runs a nested event loop on the calling (GUI) thread and
// returns after the form was unloaded or hidden. While a testing::Script is
// active it never blocks (see Testing.h).
//
// Sizes are twips. Width and Height are the client area (window decorations
// differ between desktops and come on top); Left and Top place the window.
//
// Threads: GUI thread only (see runOnGuiThread).

#include "platform/forms/Constants.h"

#include <QWidget>

#include <string>

class QEventLoop;

namespace velt::forms {

class Form : public QWidget {
    Q_OBJECT
public:
    Form();
    ~Form() override;

    // Loads the form if needed and shows it: vbModeless returns at once,
    // vbModal returns after the form was unloaded or hidden. owner is the
    // window the form stays above (default: the active window). Once the
    // program's end has begun (refuseBoxesFromNow) vbModal shows nothing and
    // returns at once, as for a form closed unanswered.
    void Show(int modal = vbModeless, QWidget* owner = nullptr);
    // Loads the form without showing it.
    void Load();
    // Unloads the form (from a handler: "Unload Me"). False when QueryUnload
    // or Unload cancelled it.
    bool Unload();
    // Hides the form; it stays loaded. Ends a modal Show.
    void Hide();
    bool Loaded() const { return m_loaded; }

    std::string Caption() const;
    void setCaption(const std::string& caption);

    // Twips.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    int ScaleWidth() const { return Width(); }
    int ScaleHeight() const { return Height(); }
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    // kKeep keeps a value.
    void Move(int left, int top = kKeep, int width = kKeep, int height = kKeep);

    // vbBSNone, vbFixedSingle, vbSizable (default), vbFixedDialog. Fixed
    // borders keep the user from resizing; code still sizes the form.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    bool MinButton() const { return m_minButton; }
    void setMinButton(bool on);
    bool MaxButton() const { return m_maxButton; }
    void setMaxButton(bool on);
    bool ControlBox() const { return m_controlBox; }
    void setControlBox(bool on);
    bool ShowInTaskbar() const { return m_showInTaskbar; }
    void setShowInTaskbar(bool on);

    // A modeless form that nobody owns deletes itself once unloaded.
    void setDeleteOnUnload(bool on) { m_deleteOnUnload = on; }

protected:
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode) {
        (void)Cancel;
        (void)UnloadMode;
    }
    virtual void Form_Unload(int& Cancel) { (void)Cancel; }
    virtual void Form_Terminate() {}

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadIfNeeded();
    bool unloadWith(int unloadMode);
    void applyWindowFlags();
    void applySize(int widthPixels, int heightPixels);
    void endModal();

    bool m_initialized = false;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_unloadedWhileLoading = false;
    bool m_deleteOnUnload = false;
    int m_borderStyle = vbSizable;
    bool m_minButton = true;
    bool m_maxButton = true;
    bool m_controlBox = true;
    bool m_showInTaskbar = true;
    int m_widthTwips = 0;
    int m_heightTwips = 0;
    QSize m_sizePixels;
    QEventLoop* m_modalLoop = nullptr;
};

}  // namespace velt::forms
