#pragma once
// The window that shows how a fetch goes: the search window's progress
// dialog, the result list and the patent browser.

namespace velt::agent {

// Receives the status codes of the session fetches of a fetch window
// (CHttpFetchWnd::SetStatusWnd), numbered like the internet-status codes:
// 10 resolving, 11 resolved, 20 connecting, 21 connected, 30 sending the
// request, 31 request sent, 40 receiving the response, 41 response received,
// 50 closing the connection, 51 connection closed, 100 request complete,
// 110 redirect, and 70 last, when the transfer is freed. A window shows the
// codes it knows and ignores the others.
//
// Threading: OnFetchStatus is called on the user-interface thread, in the
// order of the transfer's stages, some time after the stage (the fetching
// thread does not wait for the window). Set and clear the status window, and
// destroy it, on the user-interface thread only; once it is cleared no
// further call reaches it.
class IFetchStatusWnd {
public:
    virtual void OnFetchStatus(int nStatusCode) = 0;

protected:
    ~IFetchStatusWnd() = default;
};

}  // namespace velt::agent
