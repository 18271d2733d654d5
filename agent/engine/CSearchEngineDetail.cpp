// Detail pages and the follow-up addresses of two sites: detail addresses,
// the rewriting and cleaning of detail pages before the plug-in cuts them,
// and the result form of "IPDL".

#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSite.h"
#include "platform/text/Replace.h"
#include "platform/text/UrlCoding.h"
#include "platform/text/Utf8.h"

#include <array>

namespace velt::agent {

namespace {

constexpr std::string_view kDelphion = "DELPHION";
constexpr std::string_view kPlaceholder = "%%PatentNum%%";

// The part of the page from `start` up to (not including) the next `end`
// after it, with every "</STRONG>" turned into "+", replaced wherever it
// occurs. A missing marker leaves the page as it is.
void JoinStrongParts(std::string& page, std::string_view start, std::string_view end) {
    const std::size_t from = page.find(start);
    if (from == std::string::npos) return;
    const std::size_t to = page.find(end, from + start.size());
    if (to == std::string::npos) return;
    const std::string part = page.substr(from, to - from);
    std::string rewritten = part;
    if (velt::text::replaceAll(rewritten, "</STRONG>", "+") == 0) return;
    velt::text::replaceAll(page, part, rewritten);
}

void RewriteDelphionDetail(std::string& page) {
    JoinStrongParts(page, "Inventor(s):", "Applicant/Assignee:");
    JoinStrongParts(page, "Applicant/Assignee:", "Issued/Filed Dates:");
    constexpr std::string_view kClaimAnchor = "<A NAME=\"1\">";
    constexpr std::string_view kEmptyAnchor = "<A NAME=\"\">";
    if (page.find(kClaimAnchor) != std::string::npos) {
        velt::text::replaceAll(page, kClaimAnchor, "_claim_start_:");
    } else if (const std::size_t at = page.find(kEmptyAnchor); at != std::string::npos) {
        page.replace(at, kEmptyAnchor.size(), "_claim_start_:");
    }
    velt::text::replaceAll(page, "Other Abstract Info", "Background / Summary");
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += text::readUtf8(text, pos).length;
    return count;
}

}  // namespace

int CSearchEngine::ParseDetailPatent(const std::string& site, std::string page, char* const* fields,
                                     const std::int32_t* sizes) {
    const CSearchSite* pSite = FindSite(site);
    if (pSite == nullptr) return 0;
    if (pSite->GetRuleDetail().GetRemoveTag()) {
        if (site == kDelphion) RewriteDelphionDetail(page);
        page = m_pDetailFetch->CleanPage(page);
    }
    if (pSite->GetParseDetailPatent() == nullptr) return 0;
    return pSite->GetParseDetailPatent()(pSite->GetRuleDetail().GetView(), page.data(), page.size(), fields, sizes);
}

std::string CSearchEngine::MakeDetailUrl(const std::string& site, std::string urlTemplate, std::string number) const {
    if (FindSite(site) == nullptr) return {};
    if (site == kDelphion) {
        if (const std::size_t at = urlTemplate.find(kPlaceholder); at != std::string::npos)
            urlTemplate.resize(at + kPlaceholder.size());
        for (std::size_t length = CharacterCount(number); length < 12; ++length) number += '_';
    }
    velt::text::replaceAll(urlTemplate, kPlaceholder, number);
    velt::text::replaceAll(urlTemplate, "&quot;", "\"");
    return urlTemplate;
}

std::string CSearchEngine::BuildIpdlFormUrl(std::string_view page) const {
    constexpr std::string_view kFormStart = "<FORM NAME=\"form3\" METHOD=\"POST\" ACTION=\"tjktk.ipdl\">";
    const std::size_t formStart = page.find(kFormStart);
    if (formStart == std::string_view::npos) return {};
    const std::size_t formEnd = page.find("</FORM>", formStart + kFormStart.size());
    if (formEnd == std::string_view::npos) return {};
    const std::string_view form = page.substr(formStart + kFormStart.size(), formEnd - formStart - kFormStart.size());

    // The value of a key's field, or none when its marker is missing.
    auto fieldValue = [](std::string_view text, std::string_view key) -> std::optional<std::string> {
        std::string marker = "\"";
        marker.append(key).append("\" VALUE=\"");
        const std::size_t at = text.find(marker);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t begin = at + marker.size();
        const std::size_t end = text.find('"', begin);
        return std::string(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    };

    // Keys in the order of the address; N0000 is fixed.
    constexpr std::array<std::string_view, 15> kKeys = {"N0130", "N0131", "N0132", "N0133", "N0134",
                                                        "N0135", "N0136", "N0137", "N0138", "N0139",
                                                        "N0000", "N0100", "N0107", "N0110", "N0001"};
    // Form values are sent as a browser sends a form, URL-encoded in the
    // site's code page; the stored search texts are encoded already.
    velt::text::UrlEncodeOptions formValue;
    formValue.keep = "-._~";
    std::string url = m_ipdlHost + "/Tokujitu/tjktk.ipdl?";
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const std::string_view key = kKeys[i];
        if (i > 0) url += '&';
        if (key == "N0000") {
            url += "N0000=210";
            continue;
        }
        const std::optional<std::string> value = fieldValue(key == "N0001" ? page : form, key);
        if (!value) continue;  // the key loses its "N....=" text; the "&" around it stays
        url.append(key).append("=");
        if (key == "N0132")
            url += m_strIpdlText1;
        else if (key == "N0135")
            url += m_strIpdlText2;
        else if (key == "N0138")
            url += m_strIpdlText3;
        else
            url += velt::text::urlEncode(*value, text::Encoding::EucJp, formValue, text::OnError::Replace);
    }
    return url;
}

}  // namespace velt::agent
