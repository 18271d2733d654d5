// The pair table of trans_tags.cfg and the cleaning of pages for the
// plug-ins.

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/ConfigText.h"
#include "agent/engine/DelimitedRemoval.h"
#include "platform/base/WorkingFolder.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Replace.h"

#include <exception>
#include <optional>

namespace velt::agent {

void CHttpFetchWnd::ReloadTransTags() {
    m_astrTagFrom.clear();
    m_astrTagTo.clear();
    LoadTransTags();
}

void CHttpFetchWnd::LoadTransTags() {
    std::optional<std::string> text;
    try {
        text = ReadConfigText(velt::workingFolder() / kTransTagsFile);
    } catch (const std::exception&) {
        // No working folder: no pairs, as for a missing file.
    }
    if (!text) return;

    // Any run of CR and LF separates two lines.
    std::size_t pos = 0;
    while (pos < text->size()) {
        const std::size_t end = text->find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string::npos ? text->size() : end;
        if (stop > pos) {
            const std::string line = velt::text::asciiLower(std::string_view(*text).substr(pos, stop - pos));
            const std::size_t colon = line.find(':');
            // A line without ":" (or with nothing before it) would search for
            // the empty text: it is no pair.
            if (colon != std::string::npos && colon > 0) {
                m_astrTagFrom.push_back(line.substr(0, colon));
                m_astrTagTo.push_back(line.substr(colon + 1));
            }
        }
        pos = stop + 1;
    }
}

std::string CHttpFetchWnd::Unescape(std::string_view text) {
    return CSearchSiteList::UnescapeText(text);
}

std::string CHttpFetchWnd::CleanPage(std::string_view page) const {
    std::string text;
    text.reserve(page.size());
    for (char c : page)
        if (c != '\r' && c != '\n') text += c;
    velt::text::replaceAll(text, "&#160;&#160;&#160;&#160;", "");

    for (std::size_t i = 0; i < m_astrTagFrom.size(); ++i)
        ReplaceAll(text, Unescape(m_astrTagFrom[i]), Unescape(m_astrTagTo[i]));

    // Comments, then tags: the first one with every equal text after it,
    // then again from there, in one pass over the page.
    text = RemoveDelimited(text, "<!--", "-->");
    text = RemoveDelimited(text, "<", ">");
    return text;
}

int ReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return 0;
    const std::string key = velt::text::asciiUpper(search);
    const std::string upper = velt::text::asciiUpper(text);
    std::string out;
    out.reserve(text.size());
    int count = 0;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = upper.find(key, pos)) != std::string::npos; pos = hit + key.size()) {
        out.append(text, pos, hit - pos);
        out += replacement;
        ++count;
    }
    if (count == 0) return 0;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    return count;
}

}  // namespace velt::agent
