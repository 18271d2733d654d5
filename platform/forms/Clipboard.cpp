/*
 * Chooses on each call between the desktop clipboard, reached through the GUI thread, and a string
 * of the process guarded by a mutex; text is not carried from one to the other.
 */
#include "platform/forms/Clipboard.h"

#include "platform/forms/FormsRuntime.h"

#include <QClipboard>
#include <QGuiApplication>

#include <mutex>

namespace velt::forms {

ClipboardObject Clipboard;

namespace {
std::mutex g_mutex;
std::string g_localText;  // without a user interface
}  // namespace

std::string ClipboardObject::GetText() const {
    if (!hasGui()) {
        std::lock_guard lock(g_mutex);
        return g_localText;
    }
    std::string text;
    // The lambda fills a local variable by reference, so this needs runOnGuiThread to return only
    // after the lambda has run.
    runOnGuiThread([&] { text = QGuiApplication::clipboard()->text().toStdString(); });
    return text;
}

void ClipboardObject::SetText(const std::string& text) {
    if (!hasGui()) {
        std::lock_guard lock(g_mutex);
        g_localText = text;
        return;
    }
    runOnGuiThread([&] { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); });
}

void ClipboardObject::Clear() {
    if (!hasGui()) {
        std::lock_guard lock(g_mutex);
        g_localText.clear();
        return;
    }
    runOnGuiThread([] { QGuiApplication::clipboard()->clear(); });
}

}  // namespace velt::forms
