#include "main/shell/SiteCommands.h"

#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

#include <QUrl>

namespace orbinal {

namespace {

struct SiteDefault {
    int id;
    const char* name;     // menu text and value name
    const char* address;  // default; the agency's own sites and the private services have none
};
constexpr SiteDefault kSites[] = {
    {32818, "할보른", ""},
    {32819, "PELDOM", ""},
    {32820, "KISTI", "https://www.kisti.re.kr"},
    {32821, "WIPS", ""},
    {32822, "USPTO", "https://www.uspto.gov"},
    {32823, "EPO", "https://worldwide.espacenet.com"},
    {32824, "DELPHION", ""},
};

const SiteDefault* Find(int id) {
    for (const SiteDefault& site : kSites)
        if (site.id == id) return &site;
    return nullptr;
}

}  // namespace

const std::vector<SiteCommand>& SiteCommands() {
    static const std::vector<SiteCommand> commands = [] {
        std::vector<SiteCommand> out;
        for (const SiteDefault& site : kSites)
            out.push_back({site.id, QString::fromUtf8(site.name), site.id == 32818 || site.id == 32821});
        return out;
    }();
    return commands;
}

QString NoBrowserText(const QString& site, const QString& address) {
    // The address alone on its line, as the agent's texts give paths.
    return ShellString(IDS_NO_WEB_BROWSER, site) + QStringLiteral("\n      ") + address;
}

QString SiteAddress(int id) {
    const SiteDefault* site = Find(id);
    if (!site) return {};
    return QString::fromStdString(velt::win::regGetString(kSiteKey, site->name, site->address)).trimmed();
}

bool OpenSite(int id) {
    const SiteDefault* site = Find(id);
    if (!site) return false;
    const QString name = QString::fromUtf8(site->name);
    const QString address = SiteAddress(id);
    if (address.isEmpty()) {
        MessageBox(ShellString(IDS_NO_SITE_ADDRESS, name), kAppTitle);
        return false;
    }
    // Only web addresses: a setting never starts a program or opens a file.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (!web) {
        MessageBox(ShellString(IDS_CANNOT_OPEN_SITE, name + u'\n' + address), kAppTitle);
        return false;
    }
    // The desktop's opener may start and only then find no browser: its end
    // is heard, and the user told then as when it cannot start at all.
    const auto noBrowser = [name, address] {
        MessageBox(NoBrowserText(name, address), kAppTitle);
    };
    if (!velt::win::openWithDefaultProgram(address.toStdString(), noBrowser)) {
        noBrowser();
        return false;
    }
    return true;
}

}  // namespace orbinal
