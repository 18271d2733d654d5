/*
 * Shows the program's version and date in a small box of fixed size. The constructor lays out the
 * labels in dialog units and then calls OnInitDialog, which takes the values from the registry key
 * or falls back to those of the build, and sets them into numbered texts.
 */
#include "agent/ui/CAboutDlg.h"

#include "agent/engine/AgentStrings.h"
#include "agent/ui/AgentUi.h"
#include "platform/base/BuildDate.h"
#include "platform/text/Cp949Width.h"
#include "platform/text/Replace.h"
#include "platform/win/Registry.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace velt::agent::ui {

namespace {
// A value that does not fit its 200-byte buffer reads as missing.
std::string ReadValue(const char* name) {
    const std::optional<std::string> value = velt::win::regQueryString(velt::win::kVeltRegistryKey, name);
    // 199 is the longest width that leaves room for a closing null: 99 Hangul syllables and one
    // Latin letter measure 199 and pass, 100 syllables measure 200 and give an empty string, which
    // OnInitDialog treats like a missing value.
    if (!value || velt::text::cp949Width(*value) > 199) return {};
    return *value;
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("VELT정보"));
    const DialogUnits du(font());
    setFixedSize(du.size(235, 55));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // The position scales with the font, the size does not: the pixmap was asked for at 32 by 32
    // pixels.
    icon->setGeometry(du.x(11), du.y(17), 32, 32);
    m_staticVersion = new QLabel(this);
    m_staticVersion->setObjectName(QStringLiteral("1103"));
    m_staticVersion->setGeometry(du.rect(40, 10, 130, 9));
    m_staticDate = new QLabel(this);
    m_staticDate->setObjectName(QStringLiteral("1105"));
    m_staticDate->setGeometry(du.rect(40, 23, 130, 9));
    m_staticNotice = new QLabel(this);
    m_staticNotice->setObjectName(QStringLiteral("1104"));
    m_staticNotice->setGeometry(du.rect(40, 36, 190, 9));
    m_btnOK = new QPushButton(QStringLiteral("확인"), this);
    m_btnOK->setGeometry(du.rect(178, 7, 50, 14));
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, since it writes to the three labels made above.
    OnInitDialog();
}

void CAboutDlg::OnInitDialog() {
    std::string version;
    std::string date;
    if (velt::win::regKeyExists(velt::win::kVeltRegistryKey)) {
        version = ReadValue("Version");
        date = ReadValue("Date");
    }
    // Settings that name no version (an installation without an updater)
    // leave the box to this build, as the main program's box does: its
    // version, and the day it was built.
    if (version.empty()) version = BuildVersion().toStdString();
    // Each value falls back on its own, so a key with a version but no date shows that version
    // beside the build's date.
    if (date.empty()) date = BuildDate().toStdString();
    std::string line = LoadResString(221);
    velt::text::replaceAll(line, "%%version%%", version);
    m_staticVersion->setText(Qs(line));
    line = LoadResString(230);
    velt::text::replaceAll(line, "%%date%%", date);
    m_staticDate->setText(Qs(line));
    m_staticNotice->setText(ResText(222));
}

QString CAboutDlg::BuildVersion() {
    return QStringLiteral(VELT_BUILD_VERSION);
}

QString CAboutDlg::BuildDate() {
    return QString::fromLatin1(velt::buildDate());
}

}  // namespace velt::agent::ui
