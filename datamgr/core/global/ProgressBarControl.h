#pragma once
// The progress bar of the library: a bar drawn as a child window of a given
// window, with the control's own rules for its position (kept within the
// range; a step past the end starts over at the minimum), while Value counts
// every advance unclamped. The component class VeltPbr (datamgr/com) is a
// thin wrapper over it; the progress procedures (Progress.h) use it directly.
//
// The bar widget lives on the GUI thread; an object may be used from another
// thread, whose calls are carried over to the GUI thread and wait. Without a
// QApplication the bar is kept as numbers only (it exists, shows nothing), so
// that the procedures that show progress also run in a process without a
// screen. Parent 0 puts the bar in a small window of its own at (left, top)
// on the screen; a parent handle that names no live widget cannot take a bar.

#include "platform/com/HResult.h"

#include <QPointer>

#include <cstdint>
#include <string>

class QWidget;

namespace velt::forms {
class ProgressBar;
}

namespace velt::mgr {

// Errors of the bar (HRESULT and VB error number alike).
inline constexpr velt::com::HRESULT kPbrErrCreate = static_cast<velt::com::HRESULT>(0x80040001u);
inline constexpr velt::com::HRESULT kPbrErrNoControl = static_cast<velt::com::HRESULT>(0x80040002u);
inline constexpr velt::com::HRESULT kErrOverflow = static_cast<velt::com::HRESULT>(0x800A0006u);
inline constexpr const char* kPbrErrorSource = "Velt2Mgr.cSysProgressBar";

// The outcome of a call on the bar: S_OK, or an error with its description.
struct BarStatus {
    velt::com::HRESULT code = velt::com::S_OK;
    std::string description;
    bool failed() const { return velt::com::FAILED(code); }
};

class ProgressBarControl {
public:
    ProgressBarControl();
    ~ProgressBarControl();
    ProgressBarControl(const ProgressBarControl&) = delete;
    ProgressBarControl& operator=(const ProgressBarControl&) = delete;

    BarStatus Create(std::int32_t hParent, std::int32_t nLeft, std::int32_t nTop, std::int32_t nWidth,
                     std::int32_t nHeight, std::int32_t nMin, std::int32_t nMax, std::int16_t bSmooth,
                     std::int16_t bVertical);
    // Removes the control; the fields stay.
    void Destroy();

    std::int32_t get_Value() const { return m_value; }
    BarStatus put_Value(std::int32_t value);
    BarStatus Add(std::int32_t nIncrement, std::int16_t bNoRecount = -1);
    // The control's window handle; 0 with an error when there is no control.
    BarStatus get_hWnd(std::int32_t& handle);
    std::int32_t get_Max() const { return m_max; }
    BarStatus put_Max(std::int32_t value);
    std::int32_t get_Min() const { return m_min; }
    BarStatus put_Min(std::int32_t value);
    std::int16_t get_Smooth() const { return m_smooth; }
    BarStatus put_Smooth(std::int16_t value);
    std::int16_t get_Vertical() const { return m_vertical; }
    BarStatus put_Vertical(std::int16_t value);
    std::int32_t get_BackColor() const { return m_backColor; }
    void put_BackColor(std::int32_t value);
    std::int32_t get_ForeColor() const { return m_foreColor; }
    void put_ForeColor(std::int32_t value);
    std::int32_t get_Visible() const { return m_visible; }
    // Without a control nothing changes.
    void put_Visible(std::int32_t value);

    // Not of the original control: a text over the bar (empty: none), for a
    // state the bar alone cannot show, such as waiting for another program.
    const std::string& get_Text() const { return m_text; }
    void put_Text(const std::string& text);

    // What the control shows, for tests: its position and range, or nothing
    // (-1 position) when there is no control.
    struct ControlState {
        bool exists = false;
        std::int32_t position = 0;
        std::int32_t rangeMin = 0;
        std::int32_t rangeMax = 0;
        std::int32_t step = 0;
        bool shown = false;
    };
    ControlState controlState() const;
    // The bar's widget (GUI thread), or null.
    QWidget* barWidget() const;

private:
    bool controlExists() const;
    void applyRange();
    void applyPosition();
    void applyStyle();
    void applyColors();
    void applyVisible();
    BarStatus noControl(const std::string& what);

    // Fields of the class.
    std::int32_t m_value = 0;
    std::int32_t m_min = 0;
    std::int32_t m_max = 0;
    std::int16_t m_smooth = 0;
    std::int16_t m_vertical = 0;
    std::int32_t m_backColor = 0;
    std::int32_t m_foreColor = 255;
    std::int16_t m_visible = -1;
    std::string m_text;

    // The control.
    std::int32_t m_handle = 0;  // 0 when there is no control
    bool m_headless = false;    // kept as numbers only
    QPointer<velt::forms::ProgressBar> m_bar;
    QPointer<QWidget> m_host;  // the bar's own window when it has no parent
    std::int32_t m_ctlPos = 0;
    std::int32_t m_ctlMin = 0;
    std::int32_t m_ctlMax = 100;
    std::int32_t m_ctlStep = 10;
    bool m_ctlShown = true;
};

}  // namespace velt::mgr
