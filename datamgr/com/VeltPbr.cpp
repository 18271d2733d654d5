/*
 * Translates between the COM conventions of the progress bar's interface and its control. Setters
 * and actions that can fail clear the thread's error info, call m_control and turn the resulting
 * BarStatus into an HRESULT through report. Plain getters go through read, which checks the out
 * pointer and leaves the error info alone. The colour and visibility setters have no status to
 * pass on and return S_OK.
 */
#include "datamgr/com/VeltPbr.h"

#include "platform/com/ErrorInfo.h"

namespace velt::mgr {

using velt::com::E_POINTER;
using velt::com::HRESULT;
using velt::com::S_OK;

namespace {

// A call that changes the bar starts with a clear error info and reports
// the control's error, if any.
HRESULT report(const BarStatus& status) {
    // A success leaves the error info as the method cleared it, so a caller does not find the
    // error of an earlier call there.
    if (!status.failed()) return S_OK;
    return velt::com::reportError(status.code, status.description, kPbrErrorSource);
}

// Two type parameters let the control's value type differ from the out type; the assignment
// converts. The value is an argument, so the control's getter has already run when a null pointer
// is refused.
template <class T, class V>
HRESULT read(T* out, V value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

HRESULT VeltPbr::Create(std::int32_t hParent, std::int32_t nLeft, std::int32_t nTop, std::int32_t nWidth,
                        std::int32_t nHeight, std::int32_t nMin, std::int32_t nMax, std::int16_t bSmooth,
                        std::int16_t bVertical) {
    velt::com::ClearErrorInfo();
    return report(m_control.Create(hParent, nLeft, nTop, nWidth, nHeight, nMin, nMax, bSmooth, bVertical));
}

HRESULT VeltPbr::DestroyProgressBar() {
    velt::com::ClearErrorInfo();
    // Gives no status, so nothing goes through report. The control object itself is a member and
    // lives on until this component ends.
    m_control.Destroy();
    return S_OK;
}

HRESULT VeltPbr::get_Value(std::int32_t* pValue) {
    return read(pValue, m_control.get_Value());
}

HRESULT VeltPbr::put_Value(std::int32_t value) {
    velt::com::ClearErrorInfo();
    return report(m_control.put_Value(value));
}

HRESULT VeltPbr::Add(std::int32_t nIncrement, std::int16_t bNoRecount) {
    velt::com::ClearErrorInfo();
    return report(m_control.Add(nIncrement, bNoRecount));
}

HRESULT VeltPbr::get_hWnd(std::int32_t* pHandle) {
    // Cannot use read: the control writes the handle through a reference and may fail, so the
    // pointer must be checked before it is dereferenced.
    if (!pHandle) return E_POINTER;
    velt::com::ClearErrorInfo();
    return report(m_control.get_hWnd(*pHandle));
}

HRESULT VeltPbr::get_Max(std::int32_t* pValue) {
    return read(pValue, m_control.get_Max());
}

HRESULT VeltPbr::put_Max(std::int32_t value) {
    velt::com::ClearErrorInfo();
    return report(m_control.put_Max(value));
}

HRESULT VeltPbr::get_Min(std::int32_t* pValue) {
    return read(pValue, m_control.get_Min());
}

HRESULT VeltPbr::put_Min(std::int32_t value) {
    velt::com::ClearErrorInfo();
    return report(m_control.put_Min(value));
}

HRESULT VeltPbr::get_Smooth(std::int16_t* pValue) {
    return read(pValue, m_control.get_Smooth());
}

HRESULT VeltPbr::put_Smooth(std::int16_t value) {
    velt::com::ClearErrorInfo();
    return report(m_control.put_Smooth(value));
}

HRESULT VeltPbr::get_Vertical(std::int16_t* pValue) {
    return read(pValue, m_control.get_Vertical());
}

HRESULT VeltPbr::put_Vertical(std::int16_t value) {
    velt::com::ClearErrorInfo();
    return report(m_control.put_Vertical(value));
}

HRESULT VeltPbr::get_BackColor(std::int32_t* pValue) {
    return read(pValue, m_control.get_BackColor());
}

HRESULT VeltPbr::put_BackColor(std::int32_t value) {
    // No error info is cleared here, unlike in put_Value; an error left by an earlier call stays
    // readable after this S_OK.
    m_control.put_BackColor(value);
    return S_OK;
}

HRESULT VeltPbr::get_ForeColor(std::int32_t* pValue) {
    return read(pValue, m_control.get_ForeColor());
}

HRESULT VeltPbr::put_ForeColor(std::int32_t value) {
    m_control.put_ForeColor(value);
    return S_OK;
}

HRESULT VeltPbr::get_Visible(std::int32_t* pValue) {
    return read(pValue, m_control.get_Visible());
}

HRESULT VeltPbr::put_Visible(std::int32_t value) {
    m_control.put_Visible(value);
    return S_OK;
}

}  // namespace velt::mgr
