// The import of files saved from other patent services: reading and decoding
// the file, the kind checks, cutting the text into records by the service's
// marker, parsing and storing each record.

#include "agent/engine/AgentStrings.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CPatentFields.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSite.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"
#include "shared/VeltPlugin.h"

#include <fstream>
#include <iterator>
#include <new>

namespace velt::agent {

namespace {

constexpr std::string_view kNoDataText = "파일에서 파싱된 데이터가 없습니다.";
// "DB종류", 19 blanks and the colon: the kind line of a WIPS file.
constexpr std::string_view kWipsKindLine = "DB종류                   :";
// A blank, "＊＊検索回答" and "[": where a PATOLIS record begins.
constexpr std::string_view kPatolisMarker = " ＊＊検索回答[";
constexpr std::string_view kKistiMarker = " KISTI_Document";
// A piece of a begins-with file shorter than this holds no record.
constexpr std::size_t kShortestRecord = 10;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Replaces `from` by `to` again and again until no `from` is left.
void ReplaceUntilGone(std::string& text, std::string_view from, std::string_view to) {
    while (Contains(text, from)) velt::text::replaceAll(text, from, to);
}

// "\r\n" becomes a blank, then runs of blanks one blank.
std::string Tidy(std::string_view field) {
    std::string text(field);
    velt::text::replaceAll(text, "\r\n", " ");
    ReplaceUntilGone(text, "  ", " ");
    return text;
}

void TidyFields(CPatentFields& fields) {
    for (int i : {VELT_FIELD_Title, VELT_FIELD_Abstract, VELT_FIELD_ClamimScope})
        fields.SetText(i, Tidy(fields.Text(i)));
}

// At least `count` characters that are not white space.
bool HasNonBlank(std::string_view text, std::size_t count) {
    std::size_t found = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
        // Count characters, not bytes: skip UTF-8 continuation bytes.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        if (++found >= count) return true;
    }
    return false;
}

// Characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

text::Encoding CSearchEngine::SavedFileCodePage(std::string_view site) {
    if (site == "JPO_TEXT") return text::Encoding::EucJp;
    if (site == "KISTI") return text::Encoding::Utf8;
    if (site == "PATOLIS") return text::Encoding::Cp932;
    return text::Encoding::Cp949;
}

std::string CSearchEngine::ChooseWipsSite(std::string_view kind) {
    if (kind == "IFD" || kind == "WO" || kind == "EUTS" || kind == "EP" || Contains(kind, "EU")) return "WIPS_EPA";
    if (kind == "OTTS" || kind == "PTTS" || kind == "KR" || Contains(kind, "PP")) return "WIPS_KOR";
    if (kind == "USTS" || Contains(kind, "US")) return "WIPS_US";
    if (kind == "JTTS" || kind == "JATS" || Contains(kind, "JA") || Contains(kind, "JP")) return "WIPS_PAJ";
    if (Contains(kind, "JT")) return "WIPS_JPN";
    return {};
}

bool CSearchEngine::CheckSavedFileKind(const std::string& text, const std::string& site, const std::string& path,
                                       bool bShowMessage) {
    bool ok = true;
    if (site == "PELDOM")
        ok = Contains(text, "무르텐") || Contains(text, "자피원");
    else if (site == "KISTI")
        ok = Contains(text, "DN :  ") || Contains(text, "출원번호           :") || Contains(text, "[AN] :");
    else if (site == "ZUNO")
        ok = Contains(text, "<!DOCTYPE ZUNO");
    if (ok || !bShowMessage) return ok;
    std::string message = LoadResString(186);
    velt::text::replaceAll(message, "%%dbname%%", site);
    velt::text::replaceAll(message, "%%filename%%", path);
    velt::forms::MsgBox(message);
    return false;
}

int CSearchEngine::ImportFile(std::int32_t nJobId, const std::string& site, const std::string& path,
                              bool bShowKindMessage, int* pSkipped) {
    if (pSkipped) *pSkipped = 0;
    std::string text;
    // Said only once the file is known to be of the site's kind: a file that
    // is passed over shows nothing of its reading.
    std::string replacedMessage;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return 0;
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        if (length < 0) return 0;
        in.seekg(0, std::ios::beg);
        // Decoded a piece at a time, each ending at a line feed (a byte that
        // is no part of a multi-byte character in any of the code pages), so
        // that the file is not held twice. UTF-8 takes at most one and a half
        // times the bytes of these code pages.
        const text::Encoding codePage = SavedFileCodePage(site);
        text.reserve(static_cast<std::size_t>(length) / 2 * 3 + 16);
        constexpr std::size_t kPiece = 1 << 20;
        std::string piece;
        std::string carry;
        bool replaced = false;
        bool ended = false;  // the text ends at its first zero byte
        const auto decode = [&](std::string_view bytes) {
            try {
                text += text::toUtf8(bytes, codePage);
            } catch (const text::TextError&) {
                text += text::toUtf8(bytes, codePage, text::OnError::Replace);
                replaced = true;
            }
        };
        while (!ended && in) {
            piece.resize(kPiece);
            in.read(piece.data(), static_cast<std::streamsize>(kPiece));
            piece.resize(static_cast<std::size_t>(in.gcount()));
            if (piece.empty()) break;
            if (const std::size_t zero = piece.find('\0'); zero != std::string::npos) {
                piece.resize(zero);
                ended = true;
            }
            carry += piece;
            const std::size_t lastLine = ended || !in ? carry.size() : carry.rfind('\n');
            if (lastLine == std::string::npos) continue;
            const std::size_t cut = ended || !in ? carry.size() : lastLine + 1;
            decode(std::string_view(carry).substr(0, cut));
            carry.erase(0, cut);
        }
        if (in.bad()) return 0;
        if (!carry.empty()) decode(carry);
        std::string().swap(carry);
        std::string().swap(piece);
        if (replaced) {
            replacedMessage = "파일 \"" + path + "\"에는 " + text::encodingName(codePage) +
                              " 문자가 아닌 바이트가 있습니다. 그 자리는 \"\xEF\xBF\xBD\"로 읽어 가져옵니다.";
        }
    } catch (const std::bad_alloc&) {
        velt::forms::MsgBox(std::string(kNoDataText));
        return 0;
    }

    std::string siteName = site;
    if (site == "WIPS") {
        const std::string kind(velt::text::trimAsciiSpace(ExtractBetween(text, kWipsKindLine, "\n")));
        siteName = ChooseWipsSite(kind);
        if (siteName.empty()) return -1;
    } else if (site == "ZUNO") {
        if (!CheckSavedFileKind(text, site, path, bShowKindMessage)) return -1;
        const std::string name = FileName(path);
        const std::size_t dot = name.find_last_of('.');
        const std::string number = dot == std::string::npos ? std::string() : name.substr(0, dot);
        text.insert(0, "<출원번호>" + number + "</출원번호>\r\n");
    } else if (!CheckSavedFileKind(text, site, path, bShowKindMessage)) {
        return -1;
    }
    if (!replacedMessage.empty())
        velt::forms::MsgBox(replacedMessage, velt::forms::vbOKOnly | velt::forms::vbExclamation);
    try {
        return ParseSavedRecords(nJobId, siteName, std::move(text), pSkipped);
    } catch (const std::bad_alloc&) {
        velt::forms::MsgBox(std::string(kNoDataText));
        return 0;
    }
}

int CSearchEngine::StoreSavedRecord(std::int32_t nJobId, const CSearchSite& site, const std::string& siteName,
                                    std::string_view record, CPatentFields& fields) {
    fields.Clear();
    const auto parse = site.GetParseDetailPatent();
    if (parse == nullptr) return 0;
    if (!parse(site.GetRuleDetail().GetView(), record.data(), record.size(), fields.Pointers(), fields.Sizes()))
        return 0;
    TidyFields(fields);
    // Only a record the data manager stored counts; one without an
    // application number is no patent and is skipped.
    return g_dbAdapter.InsertPatent(siteName, nJobId, fields, std::string());
}

int CSearchEngine::ParseSavedRecords(std::int32_t nJobId, const std::string& site, std::string text, int* pSkipped) {
    int count = 0;
    int skipped = 0;
    const CSearchSite* pSite = FindSite(site);
    if (pSite != nullptr && pSite->GetParseDetailPatent() != nullptr) {
        if (pSite->GetRuleDetail().GetRemoveTag()) text = m_pDetailFetch->CleanPage(text);
        auto fields = std::make_unique<CPatentFields>();

        enum class Mode { EndsWith, BeginsWith, Whole };
        Mode mode = Mode::EndsWith;
        std::string marker;
        bool tailIsRecord = false;
        if (Contains(site, "WIPS")) {
            velt::text::replaceAll(text, "\r\n\r\n\r\n", "\n\n\n");
            ReplaceUntilGone(text, " :", ":");
            marker = "\n\n\n";
            tailIsRecord = true;
        } else if (Contains(site, "PELDOM")) {
            marker = Contains(text, "무르텐") ? "무르텐" : "자피원";
            mode = Mode::BeginsWith;
        } else if (Contains(site, "KISTI")) {
            velt::text::replaceAll(text, "\n======================", kKistiMarker);
            ReplaceUntilGone(text, " : ", ":");
            marker = kKistiMarker;
            mode = Mode::BeginsWith;
        } else if (site == "JPO_TEXT" || site == "ZUNO") {
            mode = Mode::Whole;
        } else if (site == "신특실") {
            marker = "\r\n";
            tailIsRecord = true;
        } else if (site == "PATOLIS") {
            if (const std::size_t first = text.find(kPatolisMarker); first != std::string::npos) text.erase(0, first);
            marker = kPatolisMarker;
            mode = Mode::BeginsWith;
        }

        const auto store = [&](std::string_view record) {
            // A piece of blanks only (an empty last line) is no record at all.
            if (!HasNonBlank(record, 1)) return;
            const int status = StoreSavedRecord(nJobId, *pSite, site, record, *fields);
            if (status == 1)
                ++count;
            else if (status == CPatentDBAdapter::kNotAPatent)
                ++skipped;
        };
        if (mode == Mode::Whole && HasNonBlank(text, 1)) {
            fields->Clear();
            if (pSite->GetParseDetailPatent()(pSite->GetRuleDetail().GetView(), text.data(), text.size(),
                                              fields->Pointers(), fields->Sizes())) {
                const bool zuno = site == "ZUNO";
                if (zuno) {
                    // Cleaning may make a field longer: SetText cuts it to its
                    // buffer on a character boundary.
                    for (int i : {VELT_FIELD_Title, VELT_FIELD_Abstract, VELT_FIELD_ClamimScope})
                        fields->SetText(i, m_pDetailFetch->CleanPage(fields->Text(i)));
                }
                const int status = g_dbAdapter.InsertPatent(site, nJobId, *fields, zuno ? "1" : "");
                if (status == 1)
                    count = 1;
                else if (status == CPatentDBAdapter::kNotAPatent)
                    skipped = 1;
            }
        } else if (!marker.empty() && mode == Mode::EndsWith) {
            // A record runs up to and including the marker that ends it.
            std::size_t start = 0;
            for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, start)) {
                const std::string_view record(text.data() + start, at + marker.size() - start);
                start = at + marker.size();
                // A piece that begins with a control character holds no
                // record; the reading goes on after it.
                if (static_cast<unsigned char>(record.front()) < 0x0A) continue;
                store(record);
            }
            // What follows the last marker is the file's last record when it
            // holds as much as a record can.
            const std::string_view tail(text.data() + start, text.size() - start);
            if (tailIsRecord && HasNonBlank(tail, kShortestRecord) && static_cast<unsigned char>(tail.front()) >= 0x0A)
                store(tail);
        } else if (!marker.empty()) {
            // A record runs from its marker up to the next marker or the end.
            for (std::size_t at = text.find(marker); at != std::string::npos;) {
                const std::size_t next = text.find(marker, at + 1);
                const std::size_t end = next == std::string::npos ? text.size() : next;
                const std::string_view piece(text.data() + at, end - at);
                // A piece too short to be a record is passed over.
                if (CharacterCount(piece) >= kShortestRecord) {
                    if (Contains(site, "PELDOM"))
                        store(m_pDetailFetch->CleanPage(piece));
                    else
                        store(piece);
                }
                at = next;
            }
        }
    }
    if (pSkipped) *pSkipped = skipped;
    if (count == 0) velt::forms::MsgBox(std::string(kNoDataText));
    return count;
}

}  // namespace velt::agent
