/*
 * Builds the about box and fills its version and date lines. The constructor lays out the labels
 * and then runs OnInitDialog, which reads both values through ReadValue and puts this build's own
 * value in place of an empty one. The two lines fall back separately, so a registry version can
 * stand beside a build date.
 */
#include "main/shell/CAboutDlg.h"

#include "platform/base/BuildDate.h"
#include "platform/text/Cp949Width.h"
#include "platform/win/Registry.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
// Values longer than this many code-page-949 bytes are not read.
constexpr size_t kMaxValueBytes = 200;

// Gives an empty string for a missing value and for one that is too long, so callers test only for
// empty. The width is counted in code page 949, where a Hangul syllable takes two bytes: 100 of
// them just fit in 200.
std::string ReadValue(const char* name, bool* keyOpened) {
    *keyOpened = velt::win::regKeyExists(velt::win::kVeltRegistryKey);
    const std::optional<std::string> value = velt::win::regQueryString(velt::win::kVeltRegistryKey, name);
    if (!value || velt::text::cp949Width(*value) > kMaxValueBytes) return {};
    return *value;
}
}  // namespace

const QString CAboutDlg::kNoticeText = QStringLiteral("VELT 2 특허 정보 분석 시스템");

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("VELT 2 정보"));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_staticVersion = new QLabel(this);
    m_staticDate = new QLabel(this);
    m_staticNotice = new QLabel(kNoticeText, this);
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(m_staticVersion, 0, 1);
    grid->addWidget(m_staticDate, 1, 1);
    grid->addWidget(m_staticNotice, 2, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    // Must stay after the labels are created, because it writes to them unchecked.
    OnInitDialog();
}

void CAboutDlg::OnInitDialog() {
    bool keyOpened = false;
    std::string version = ReadValue("Version", &keyOpened);
    std::string date;
    // Without the key the date is not looked up and stays empty, which selects the build date
    // below.
    if (keyOpened) {
        bool unused = false;
        date = ReadValue("Date", &unused);
    }
    // Settings that name no version (an installation without an updater)
    // leave the box to this build: its version, and the day it was built.
    if (version.empty()) version = BuildVersion().toStdString();
    if (date.empty()) date = BuildDate().toStdString();
    m_staticVersion->setText(QStringLiteral("VELT 2 Version ") + QString::fromStdString(version));
    m_staticDate->setText(QStringLiteral("업데이트 일자 : ") + QString::fromStdString(date));
}

QString CAboutDlg::BuildVersion() {
    return QStringLiteral(VELT_BUILD_VERSION);
}

QString CAboutDlg::BuildDate() {
    return QString::fromLatin1(velt::buildDate());
}
