#pragma once
// Window classes and window messages between programs.
//
// A program registers a window class name with a window procedure; any
// program of the same user finds it by that name and sends a message (waits
// for the procedure's result) or posts one (does not wait). Messages carry
// integers only: lParam may hold a pointer only when the window class lives
// in the sender's own process.
//
// Between processes a message travels over a local socket named after the
// class in the private runtime folder (see RuntimeFolder.h); a class whose
// program is gone is not found. Inside one process it never touches the
// socket: a send from the registering thread calls the procedure directly,
// a send from another thread is queued onto the registering thread and waits
// for it (within the same time limit as a send to another process), a post
// is always queued.
//
// A thread that waits in a send handles no messages meanwhile: if the
// receiver sends back to the waiting thread, that inner send times out.
//
// Threads: FindWindow, SendMessage, SendMessageTimeout and PostMessage may be
// called from any thread, also from a thread or process that runs no Qt event
// loop. Registering needs a QCoreApplication, and the registering thread (the
// UI thread) must run its event loop for messages to be delivered.

#include "platform/win/MessageTypes.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velt::win {

// Class names are 1 to 64 characters of [A-Za-z0-9_].
inline constexpr std::size_t kMaxClassNameLength = 64;
bool isValidClassName(std::string_view name);

// Names a window by its class. Null (false) when no window was found.
class WindowHandle {
public:
    WindowHandle() = default;
    WindowHandle(std::nullptr_t) {}
    const std::string& className() const { return m_className; }
    explicit operator bool() const { return !m_className.empty(); }
    friend bool operator==(const WindowHandle&, const WindowHandle&) = default;

private:
    friend class WindowClassRegistration;
    friend WindowHandle FindWindow(std::string_view className);
    explicit WindowHandle(std::string className) : m_className(std::move(className)) {}
    std::string m_className;
};
using HWND = WindowHandle;

class WindowClassRegistration;

// Registers `className` for this process; `handler` runs on the calling
// thread. Fails (null, the reason in *error) when the name is invalid, no
// QCoreApplication exists, the runtime folder is refused, or a live program
// (this one included) has already registered the name. A socket left behind
// by a program that died is removed and taken over.
std::unique_ptr<WindowClassRegistration> registerWindowClass(std::string_view className, WindowProc handler,
                                                             std::string* error = nullptr);

// Owns a registered window class. Destroying it (on the registering thread)
// unregisters the class: it is no longer found, and messages still queued
// for it are dropped (their senders get SendStatus::Disconnected). The socket
// file is removed only while it is still the one this registration created:
// when another program has registered the name afresh meanwhile (the file was
// deleted and made again), its socket stays and it goes on receiving.
class WindowClassRegistration {
public:
    ~WindowClassRegistration();
    WindowClassRegistration(const WindowClassRegistration&) = delete;
    WindowClassRegistration& operator=(const WindowClassRegistration&) = delete;

    const std::string& className() const;
    HWND handle() const;

    struct Impl;

private:
    friend std::unique_ptr<WindowClassRegistration> registerWindowClass(std::string_view, WindowProc, std::string*);
    explicit WindowClassRegistration(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The window of a live program that registered `className`, or null.
HWND FindWindow(std::string_view className);

enum class SendStatus {
    Ok,            // the procedure ran; result holds its answer
    NoWindow,      // null handle, or no live program has the class
    Disconnected,  // the receiver went away before answering
    TimedOut,      // no answer within the time allowed; the procedure may still run later
    Failed,        // the message could not be delivered (runtime folder refused, I/O error, bad answer)
};

struct SendResult {
    SendStatus status = SendStatus::NoWindow;
    LRESULT result = 0;
    bool ok() const { return status == SendStatus::Ok; }
};

// How long SendMessage waits for an answer from another thread or process:
// 30 s unless changed. A send from the registering thread itself calls the
// procedure directly and has no limit.
inline constexpr std::chrono::milliseconds kDefaultSendTimeout{30000};
std::chrono::milliseconds defaultSendTimeout();
void setDefaultSendTimeout(std::chrono::milliseconds timeout);

// Sends and waits at most `timeout` for the procedure's result.
SendResult SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::chrono::milliseconds timeout);

// Sends with the default time limit. Returns the procedure's result, or 0
// when the message was not answered (use SendMessageTimeout to tell).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Hands the message over without waiting for the procedure. True when it
// was handed over (queued in this process, or written to the receiver's
// socket); false when there is no such window or the write failed.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace velt::win
