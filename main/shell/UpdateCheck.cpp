/*
 * Asks a server for an update description and hands it to a separate updater program.
 * CheckForUpdate drives the rest: it reads the settings, has UpdatePageAddress build the request
 * from the installed version, bounds and trims the reply, and passes it through ParseUpdateReply
 * to UpdaterCommandLine. Each stage that yields nothing ends the check with false, and the
 * start-up goes on as usual. No state is kept between calls.
 */
#include "main/shell/UpdateCheck.h"

#include "platform/net/Session.h"
#include "platform/text/UrlCoding.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

#include <array>

namespace orbinal {

namespace {

// Used twice: as the limit of the request and again when the body is cut.
constexpr std::size_t kMaxReplyBytes = 4096;
// Exclusive and measured before trimming: a value of 199 bytes is taken, one of 200 gives "0".
constexpr std::size_t kMaxVersionBytes = 200;
constexpr const char* kVersionPage = "/jsp/velt/version_zuno.jsp";

// Strips only these four characters at both ends; a text made of nothing else becomes empty.
std::string TrimBlanks(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && blank(s[start])) ++start;
    return s.substr(start);
}

// The bytes are read as unsigned: as signed char, the bytes of UTF-8 Korean would be negative and
// count as below 0x20.
bool HasControlCharacter(const std::string& value) {
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// The installed version: the registry's "Version", trimmed; "0" when it is
// missing, empty or longer than the 200 bytes it is read into.
std::string InstalledVersion() {
    std::optional<std::string> value = velt::win::regQueryString(velt::win::kVeltRegistryKey, "Version");
    if (!value || value->size() >= kMaxVersionBytes) return "0";
    std::string version = TrimBlanks(*value);
    return version.empty() ? "0" : version;
}

}  // namespace

// One forward pass over "KEY=value;" pairs. In "VERSION=2.1;COUNT=3;" the first value runs from 8
// to the ";" at 11, and the search for "COUNT=" starts at 12.
std::optional<UpdateInfo> ParseUpdateReply(const std::string& reply) {
    if (reply.empty() || reply == "NotFound" || reply == "Error" || reply[0] == '<') return std::nullopt;
    UpdateInfo info;
    // The order of this table is the order required of the reply; each pointer leads into the
    // local info, filled as its key is found.
    const std::array<std::pair<const char*, std::string*>, 7> fields{{
        {"VERSION=", &info.version},
        {"COUNT=", &info.count},
        {"TOTALSIZE=", &info.totalSize},
        {"DOWNLOAD_ROOT=", &info.downloadRoot},
        {"FILES=", &info.files},
        {"EXEC_PROG=", &info.execProg},
        {"DESCRIPTION=", &info.description},
    }};
    std::size_t from = 0;
    for (const auto& [key, value] : fields) {
        // Text between two fields is skipped, since the key may stand anywhere after the last ";".
        const std::size_t at = reply.find(key, from);
        if (at == std::string::npos) return std::nullopt;
        const std::size_t start = at + std::char_traits<char>::length(key);
        // A value ends at its first ";" and so cannot contain one; an empty value is accepted.
        const std::size_t end = reply.find(';', start);
        if (end == std::string::npos) return std::nullopt;
        *value = reply.substr(start, end - start);
        if (HasControlCharacter(*value)) return std::nullopt;
        // Going on behind the ";" keeps a key's name inside an earlier value from being taken for
        // the field itself.
        from = end + 1;
    }
    return info;
}

// The order differs from the reply's: root, count, files, total size, program, then the registry
// root and version. The part after the folder is separated by ";" instead of blanks.
std::string UpdaterCommandLine(const UpdateInfo& info, const std::string& workDir) {
    return "Velt2_Update " + info.downloadRoot + " " + info.count + " " + info.files + " " + info.totalSize + " " +
           info.execProg + " " + "HKEY_LOCAL_MACHINE " + "Version " + info.version + " " + workDir + "/;" +
           "SOFTWARE\\Halvorn\\VELT;" + info.description + ";";
}

std::string UpdatePageAddress(const std::string& host, const std::string& version) {
    std::string base;
    if (host.find("://") == std::string::npos) {
        // A bare name has the port appended, so a path, query, user part or blank in it gives no
        // address.
        if (host.find_first_of("/?#@ ") != std::string::npos) return {};
        base = "http://" + host + ":7073";
    } else {
        if (host.rfind("http://", 0) != 0 && host.rfind("https://", 0) != 0) return {};
        base = host;
        while (!base.empty() && base.back() == '/') base.pop_back();
    }
    // The version comes from the registry, so it is encoded to keep characters such as "&" from
    // altering the query.
    return base + kVersionPage + "?version=" + velt::text::urlEncode(version, velt::text::UrlEncodeOptions{.keep = ".-_~"});
}

bool CheckForUpdate(const QString& workDir) {
    const std::string host =
        TrimBlanks(velt::win::regGetString(velt::win::kVeltRegistryKey, "UpdateHost", ""));
    const std::string updater =
        TrimBlanks(velt::win::regGetString(velt::win::kVeltRegistryKey, "UpdaterProgram", ""));
    // Tested before any request, so without both settings the network is not touched.
    if (host.empty() || updater.empty()) return false;
    const std::string address = UpdatePageAddress(host, InstalledVersion());
    if (address.empty()) return false;

    velt::net::Session session(velt::net::SessionOptions{.userAgent = "VELT",
                                                         .connectTimeout = std::chrono::seconds(10),
                                                         .totalTimeout = std::chrono::seconds(30)});
    velt::net::RequestOptions request;
    request.maxBytes = kMaxReplyBytes;
    const velt::net::Response response = session.get(address, request);
    // An error page, a failed transfer or a refused certificate: no update.
    if (!response.hasPage() || response.status != 200) return false;
    std::string body = response.body.substr(0, std::min(response.body.size(), kMaxReplyBytes));
    // Cut at the first NUL before trimming, so that blanks standing before it go too.
    if (const std::size_t nul = body.find('\0'); nul != std::string::npos) body.resize(nul);
    const std::optional<UpdateInfo> info = ParseUpdateReply(TrimBlanks(body));
    if (!info) return false;
    // The updater's result is not looked at: the program ends either way.
    velt::win::startProgram(updater, {UpdaterCommandLine(*info, workDir.toStdString())});
    return true;
}

}  // namespace orbinal
