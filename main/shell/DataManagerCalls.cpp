/*
 * Carries requests to the data manager: creating and checking database files, running chart and
 * tree menu commands, and fetching job ids. Creating a file is a plain function call; the others
 * initialise COM for their own scope, create the manager object, pass texts in BStr buffers and
 * release the object before returning. No manager object is kept between calls. The menu calls
 * report how far they got in the call structure's stage, the others through their return value.
 */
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
        // The error info belongs to the thread and a later COM call can replace it, so it is
        // fetched straight after the failure.
        const auto info = velt::com::GetErrorInfo();
        *error = info ? QString::fromStdString(info->description) : QStringLiteral("Unknown error");
    }
    return false;
}

// Unchecked means no answer was obtained, so it says nothing about the file. Once the call
// succeeds, a result of 1 gives Current and 0 gives Other.
DatabaseVersion CheckDatabaseVersion(const QString& path) {
    // Declared before the COM pointer: locals are destroyed in reverse order, so the object is
    // released while COM is still initialised, on early returns too.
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

namespace {
velt::com::BStr Text(const QString& text) {
    return velt::com::BStr::fromUtf8(text.toStdString());
}
QString Read(const velt::com::BStr& text) {
    return QString::fromStdString(text.toUtf8());
}
}  // namespace

// The caller reads call.stage first: the result and texts are written back only for CallFailed and
// Returned, and earlier stages leave them as passed in. createFailed, if given, receives the name
// of the class that could not be created.
void CallChartMenu(ChartMenuCall& call, bool withTreeMgr, QString* createFailed) {
    // Each stage is set before the step it names, so an early return already carries the right
    // one.
    call.stage = CallStage::ComFailed;
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return;
    call.stage = CallStage::CreateFailed;
    velt::com::ComPtr<_VeltTreeMgr> tree;
    // The tree manager is not called here; when asked for, it is created first and held until the
    // chart call is over.
    if (withTreeMgr &&
        velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put()))) {
        if (createFailed) *createFailed = QStringLiteral("VeltTreeMgr");
        return;
    }
    velt::com::ComPtr<_VeltChartMgr> chart;
    if (velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltChartMgr, IID__VeltChartMgr, chart.put()))) {
        if (createFailed) *createFailed = QStringLiteral("VeltChartMgr");
        return;
    }
    velt::com::BStr appMsg = velt::com::BStr::allocLength(10000);
    std::int32_t subjectId = call.subjectId;
    std::int16_t menuIndex = call.menuIndex;
    velt::com::BStr id = Text(call.chartId);
    velt::com::BStr msg1 = Text(call.msg1);
    velt::com::BStr retMsg1 = velt::com::BStr::allocLength(255);
    velt::com::BStr retMsg2 = velt::com::BStr::allocLength(255);
    std::int16_t result = 0;
    const velt::com::HRESULT hr =
        chart->VeltChartMgrMenu(appMsg, subjectId, menuIndex, id, msg1, retMsg1, retMsg2, &result);
    chart.reset();
    tree.reset();
    // The texts as the data manager left them, also after a failed call.
    call.stage = velt::com::FAILED(hr) ? CallStage::CallFailed : CallStage::Returned;
    // After a failed call the result is forced to 0.
    call.result = velt::com::FAILED(hr) ? std::int16_t(0) : result;
    call.msg1 = Read(msg1);
    call.appMsg = Read(appMsg);
    call.retMsg1 = Read(retMsg1);
    call.retMsg2 = Read(retMsg2);
}

// Unlike the chart call, this hands back only the result and the subject id; the message buffers
// are dropped, and a failed call changes nothing but the stage.
void CallTreeMenu(TreeMenuCall& call) {
    call.stage = CallStage::ComFailed;
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return;
    call.stage = CallStage::CreateFailed;
    velt::com::ComPtr<_VeltTreeMgr> tree;
    if (velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put()))) return;
    velt::com::BStr appMsg = velt::com::BStr::allocLength(10000);
    std::int32_t subjectId = call.subjectId;
    std::int16_t menuIndex = call.menuIndex;
    // The three texts go as typed; buffers the data manager may fill are
    // allocated at the sizes it expects.
    velt::com::BStr msg1 = Text(call.msg1);
    velt::com::BStr msg2 = call.msg2.isEmpty() ? velt::com::BStr::allocLength(100) : Text(call.msg2);
    velt::com::BStr retMsg1 = call.retMsg1.isEmpty() ? velt::com::BStr::allocLength(10) : Text(call.retMsg1);
    std::int16_t result = 0;
    const velt::com::HRESULT hr = tree->VeltTreeMgrMenus(appMsg, subjectId, menuIndex, msg1, msg2, retMsg1, &result);
    tree.reset();
    if (velt::com::FAILED(hr)) {
        call.stage = CallStage::CallFailed;
        return;
    }
    call.stage = CallStage::Returned;
    call.result = result;
    // The data manager may have changed the subject id, so the local copy is returned to the
    // caller.
    call.subjectId = subjectId;
}

// Writes jobId only on success. When false is returned, createFailed tells a missing manager
// object from other failures.
bool GetNewJobId(std::int32_t subjectId, std::int32_t* jobId, bool* createFailed, QString* failure) {
    *createFailed = false;
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return false;
    velt::com::ComPtr<_VeltTreeMgr> tree;
    if (velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put()))) {
        *createFailed = true;
        return false;
    }
    velt::com::BStr appMsg = velt::com::BStr::allocLength(10000);
    std::int32_t newJobId = 0;
    std::int32_t subject = subjectId;
    std::int16_t status = 0;
    const velt::com::HRESULT hr = tree->GetJobId(appMsg, newJobId, subject, &status);
    // A successful HRESULT is not enough: status 1 with id 57 is accepted, while status 1 with id
    // 0 is refused. The manager's message is passed on only if the call itself went through.
    if (velt::com::FAILED(hr) || status != 1 || newJobId <= 0) {
        if (failure && velt::com::SUCCEEDED(hr)) *failure = Read(appMsg);
        return false;
    }
    *jobId = newJobId;
    return true;
}

}  // namespace orbinal
