/*
 * Implements a 16-bit string whose null state is a flag kept beside the text. Each path that
 * stores text also clears the flag, and assigning null empties the text, so length and view need
 * no null check.
 */
#include "platform/com/BStr.h"

#include "platform/text/Utf8.h"

namespace velt::com {

BStr::BStr(const char16_t* text) {
    if (text) {
        m_text = text;
        m_null = false;
    }
}

BStr BStr::fromUtf8(std::string_view utf8) {
    BStr result;
    result.assignUtf8(utf8);
    return result;
}

BStr BStr::allocLength(std::size_t length) {
    BStr result;
    result.m_text.assign(length, u'\0');
    result.m_null = false;
    return result;
}

BStr& BStr::operator=(std::u16string_view text) {
    m_text.assign(text);
    m_null = false;
    return *this;
}

BStr& BStr::operator=(std::nullptr_t) {
    m_text.clear();
    // Clearing alone may keep the storage, so this asks for its release.
    m_text.shrink_to_fit();
    m_null = true;
    return *this;
}

void BStr::assignUtf8(std::string_view utf8) {
    m_text = text::utf8ToUtf16(utf8, text::OnError::Replace);
    m_null = false;
}

std::string BStr::toUtf8() const {
    return text::utf16ToUtf8UpToNul(m_text, text::OnError::Replace);
}

}  // namespace velt::com
