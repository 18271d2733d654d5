#pragma once
// What every method of the component classes shares: the body runs with the
// thread's error info cleared, after the thread's connection has followed a
// moved data source and with that connection held for the whole call
// (SharedConnectionUse); an exception that escapes becomes a failed call
// (E_FAIL) whose description is the exception's text; and the string
// parameters, which the core takes as UTF-8 texts.

#include "platform/com/BStr.h"
#include "platform/com/HResult.h"

#include <functional>
#include <string>

namespace velt::mgr {

velt::com::HRESULT comCall(const char* source, const std::function<void()>& body);

// A BStr parameter passed by reference, as a UTF-8 text for the core: read
// when the object is made, written back when it goes (also when the call
// ends by an error), and only when the core changed the text, so that a
// caller's buffer the core leaves alone comes back as it was passed.
class TextArg {
public:
    explicit TextArg(velt::com::BStr& arg) : m_arg(arg), m_passed(arg.toUtf8()), text(m_passed) {}
    ~TextArg() {
        if (text != m_passed) m_arg.assignUtf8(text);
    }
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;

private:
    velt::com::BStr& m_arg;
    std::string m_passed;

public:
    std::string text;
};

}  // namespace velt::mgr
