#pragma once
// The "홈페이지(&H)" menu: the patent sites that the frame and every analysis
// window open in the desktop's browser (commands 32818 to 32824). Each site's
// address is a setting under kSiteKey (a string value named as the menu
// item); the public offices have defaults, the agency's own sites and the
// private services none. A site without an address says so.

#include <QString>

#include <vector>

namespace orbinal {

inline constexpr const char* kSiteKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\VELT\\Sites";

struct SiteCommand {
    int id;               // 32818 ...
    QString menuText;     // also the setting's value name
    bool separatorAfter;  // after 32818 and 32821
};

// The seven sites in menu order.
const std::vector<SiteCommand>& SiteCommands();
// The address set for the site, its default when none is set; empty for an
// id that names no site.
QString SiteAddress(int id);
// Opens the site's address with the desktop's browser (http and https only);
// a message when none is set or it cannot be opened (not a web address, or
// no browser can be started: NoBrowserText, also when the desktop's opener
// started and then found none). False when that is known at once.
bool OpenSite(int id);
// What the user is told when no browser can be started for the site.
QString NoBrowserText(const QString& site, const QString& address);

}  // namespace orbinal
