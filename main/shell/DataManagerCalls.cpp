#include "main/shell/DataManagerCalls.h"

#include "main/shell/ShellDialogs.h"
#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "shared/Velt2MgrInterfaces.h"

namespace orbinal {

bool CreateNewDatabase(const QString& path, QString* error) {
    if (velt::com::SUCCEEDED(Velt2Mgr_CreateDatabase(path.toUtf8().constData()))) return true;
    if (error) {
        const auto info = velt::com::GetErrorInfo();
        *error = info ? QString::fromStdString(info->description) : QStringLiteral("Unknown error");
    }
    return false;
}

DatabaseVersion CheckDatabaseVersion(const QString& path) {
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return DatabaseVersion::Unchecked;
    velt::com::ComPtr<_VeltTreeMgr> tree;
    if (velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put()))) {
        MessageBox(QStringLiteral("CoCreateInstance Failed."), kAppTitle);
        return DatabaseVersion::Unchecked;
    }
    velt::com::BStr appMsg = velt::com::BStr::allocLength(10000);
    std::int32_t subjectId = 1;
    std::int16_t menuIndex = 601;
    velt::com::BStr msg1 = velt::com::BStr::fromUtf8(path.toStdString());
    velt::com::BStr msg2 = velt::com::BStr::allocLength(100);
    velt::com::BStr retMsg1 = velt::com::BStr::allocLength(10);
    std::int16_t result = 0;
    const velt::com::HRESULT hr = tree->VeltTreeMgrMenus(appMsg, subjectId, menuIndex, msg1, msg2, retMsg1, &result);
    tree.reset();
    if (velt::com::FAILED(hr)) {
        MessageBox(QStringLiteral("VeltMGR Dll ERROR!"), QStringLiteral("VELT 2"));
        return DatabaseVersion::Unchecked;
    }
    return result >= 1 ? DatabaseVersion::Current : DatabaseVersion::Other;
}

}  // namespace orbinal
