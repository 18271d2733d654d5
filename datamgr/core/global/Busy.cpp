#include "datamgr/core/global/Busy.h"

#include "platform/forms/Constants.h"
#include "platform/forms/Screen.h"
#include "shared/WindowMessages.h"

namespace velt::mgr {

namespace {

// lParam of the original pointed at a zero that no receiver reads; a pointer
// means nothing in another process, so the zero itself travels.
constexpr velt::win::LPARAM kNoParam = 0;

velt::win::WPARAM widened(std::int32_t value) {
    return static_cast<velt::win::WPARAM>(static_cast<velt::win::LPARAM>(value));
}

void sendTo(const char* windowClass, velt::win::UINT msg, std::int32_t wParam) {
    const velt::win::HWND window = velt::win::FindWindow(windowClass);
    if (!window) return;
    velt::win::SendMessage(window, msg, widened(wParam), kNoParam);
}

}  // namespace

velt::win::HWND FindMainWindow() {
    return velt::win::FindWindow(velt::kMainWindowClass);
}

void SendMainBusyState(std::int16_t state) {
    sendTo(velt::kMainWindowClass, velt::WM_VELT_MAIN_BUSY, state);
}

void BeginMainBusy() {
    SendMainBusyState(0);
}

void EndMainBusy() {
    SendMainBusyState(1);
}

void ShowHourglass() {
    velt::forms::Screen.setMousePointer(velt::forms::vbHourglass);
}

void ShowDefaultPointer() {
    velt::forms::Screen.setMousePointer(velt::forms::vbDefault);
}

void BeginBusy() {
    BeginMainBusy();
    ShowHourglass();
}

void EndBusy() {
    EndMainBusy();
    ShowDefaultPointer();
}

void NotifyMainMessage(std::int16_t messageId) {
    sendTo(velt::kMainWindowClass, velt::WM_VELT_MAIN_OUTPUT_TEXT, messageId);
}

bool StartAgentJob(std::int32_t jobId) {
    const velt::win::HWND window = velt::win::FindWindow(velt::kAgentWindowClass);
    if (!window) return false;
    return velt::win::SendMessageTimeout(window, velt::WM_VELT_AGENT_START_JOB, widened(jobId), kNoParam,
                                         velt::win::defaultSendTimeout())
        .ok();
}

}  // namespace velt::mgr
