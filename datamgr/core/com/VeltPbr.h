#pragma once
// The progress bar class of the library: a bar drawn as a child window of a
// given window, with the control's own rules for its position (kept within
// the range; a step past the end starts over at the minimum), while Value
// counts every advance unclamped.
//
// The bar widget lives on the GUI thread; an object may be used from another
// thread, whose calls are carried over to the GUI thread and wait. Without a
// QApplication the bar is kept as numbers only (it exists, shows nothing), so
// that the procedures that show progress also run in a process without a
// screen. Parent 0 puts the bar in a small window of its own at (left, top)
// on the screen; a parent handle that names no live widget cannot take a bar.

#include "platform/com/ComObject.h"
#include "shared/Velt2MgrInterfaces.h"

#include <QPointer>

#include <cstdint>

class QWidget;

namespace velt::forms {
class ProgressBar;
}

namespace velt::mgr {

// Errors of the class (HRESULT and VB error number alike).
inline constexpr velt::com::HRESULT kPbrErrCreate = static_cast<velt::com::HRESULT>(0x80040001u);
inline constexpr velt::com::HRESULT kPbrErrNoControl = static_cast<velt::com::HRESULT>(0x80040002u);
inline constexpr velt::com::HRESULT kErrOverflow = static_cast<velt::com::HRESULT>(0x800A0006u);
inline constexpr const char* kPbrErrorSource = "Velt2Mgr.cSysProgressBar";

class VeltPbr : public velt::com::ComObject<_VeltPbr, IID__VeltPbr, IID_VeltPbr___v0> {
public:
    VeltPbr();
    ~VeltPbr() override;

    velt::com::HRESULT Create(std::int32_t hParent, std::int32_t nLeft, std::int32_t nTop, std::int32_t nWidth,
                              std::int32_t nHeight, std::int32_t nMin, std::int32_t nMax, std::int16_t bSmooth,
                              std::int16_t bVertical) override;
    velt::com::HRESULT DestroyProgressBar() override;
    velt::com::HRESULT get_Value(std::int32_t* pValue) override;
    velt::com::HRESULT put_Value(std::int32_t value) override;
    velt::com::HRESULT Add(std::int32_t nIncrement, std::int16_t bNoRecount = -1) override;
    velt::com::HRESULT get_hWnd(std::int32_t* pHandle) override;
    velt::com::HRESULT get_Max(std::int32_t* pValue) override;
    velt::com::HRESULT put_Max(std::int32_t value) override;
    velt::com::HRESULT get_Min(std::int32_t* pValue) override;
    velt::com::HRESULT put_Min(std::int32_t value) override;
    velt::com::HRESULT get_Smooth(std::int16_t* pValue) override;
    velt::com::HRESULT put_Smooth(std::int16_t value) override;
    velt::com::HRESULT get_Vertical(std::int16_t* pValue) override;
    velt::com::HRESULT put_Vertical(std::int16_t value) override;
    velt::com::HRESULT get_BackColor(std::int32_t* pValue) override;
    velt::com::HRESULT put_BackColor(std::int32_t value) override;
    velt::com::HRESULT get_ForeColor(std::int32_t* pValue) override;
    velt::com::HRESULT put_ForeColor(std::int32_t value) override;
    velt::com::HRESULT get_Visible(std::int32_t* pValue) override;
    velt::com::HRESULT put_Visible(std::int32_t value) override;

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
    void destroyControl();
    void applyRange();
    void applyPosition();
    void applyStyle();
    void applyColors();
    void applyVisible();
    velt::com::HRESULT noControl(const std::string& what);

    // Fields of the class.
    std::int32_t m_value = 0;
    std::int32_t m_min = 0;
    std::int32_t m_max = 0;
    std::int16_t m_smooth = 0;
    std::int16_t m_vertical = 0;
    std::int32_t m_backColor = 0;
    std::int32_t m_foreColor = 255;
    std::int16_t m_visible = -1;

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
