/*
 * Declares the progress bar component. One ProgressBarControl held by value carries all the state,
 * and the methods forward to it, giving failures back as HRESULTs.
 */
#pragma once
// Class VeltPbr: the progress bar's component class, a thin wrapper over
// ProgressBarControl (datamgr/core/global) that reports the control's errors
// through the thread's error info under the source "Velt2Mgr.cSysProgressBar".

#include "datamgr/core/global/ProgressBarControl.h"
#include "platform/com/ComObject.h"
#include "shared/Velt2MgrInterfaces.h"

namespace velt::mgr {

// Both ids in the base's list lead to the same interface, so removing the second would shut out
// clients that ask for it.
class VeltPbr : public velt::com::ComObject<_VeltPbr, IID__VeltPbr, IID_VeltPbr___v0> {
public:
    velt::com::HRESULT Create(std::int32_t hParent, std::int32_t nLeft, std::int32_t nTop, std::int32_t nWidth,
                              std::int32_t nHeight, std::int32_t nMin, std::int32_t nMax, std::int16_t bSmooth,
                              std::int16_t bVertical) override;
    velt::com::HRESULT DestroyProgressBar() override;
    velt::com::HRESULT get_Value(std::int32_t* pValue) override;
    velt::com::HRESULT put_Value(std::int32_t value) override;
    // The default of -1 is the COM value for true. Default arguments follow the static type of the
    // call, so this one applies to calls through VeltPbr and not to calls through the interface.
    velt::com::HRESULT Add(std::int32_t nIncrement, std::int16_t bNoRecount = -1) override;
    // The one getter that can report an error of the control; the others fail only on a null
    // pointer.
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

    // The bar itself, for tests.
    const ProgressBarControl& control() const { return m_control; }

private:
    // Created and destroyed with this object, so a reference obtained from control() must not
    // outlive it.
    ProgressBarControl m_control;
};

}  // namespace velt::mgr
