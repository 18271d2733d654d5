/*
 * Runs the developer commands that try out single parts of the engine on fixed inputs. OnCommand
 * maps an id to its handler; the handlers are independent of each other and share only
 * m_pluginFolders, which the constructor fills and OnTestDll searches. Those that need input files
 * take them from the working folder, where the converted and cleaned texts are written as well.
 */
#include "agent/ui/CVELTNOLKView.h"

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CMultiLangConv.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CSearchSite.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/ConfigText.h"
#include "agent/engine/PluginFiles.h"
#include "agent/ui/CMainFrame.h"
#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"
#include "platform/forms/MsgBox.h"
#include "shared/WindowMessages.h"

#include <dlfcn.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace velt::agent::ui {

namespace {

std::filesystem::path InWorkingFolder(const char* name) {
    return velt::workingFolder() / name;
}

// An empty file yields an empty string; nullopt means only that the file could not be opened.
std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // writeFileWhole's result tests true on failure, hence the negation: true here means written.
    return !velt::writeFileWhole(path, bytes);
}

// A search address of a Japanese patent service's form with its query
// ("特許検索") in code page 932; the host is a placeholder.
const std::string& FixedJapaneseAddress() {
    static const std::string address =
        std::string("http://localhost/Tokujitu/tjsogodb.ipdl?N0000=") + "\x93\xc1\x8b\x96\x8c\x9f\x8d\xf5";
    return address;
}

}  // namespace

CVELTNOLKView::CVELTNOLKView() : m_pluginFolders(DefaultPluginFolders()) {}

bool CVELTNOLKView::OnCommand(int nId) {
    // The result says only that the id is known. What a handler returns is dropped, so a failed
    // test still gives true.
    switch (nId) {
    case ID_TEST:
        OnTest();
        return true;
    case ID_TEST_IACCESSOR:
        OnTestIAccessor();
        return true;
    case ID_TEST_LISTCONF:
    case ID_TEST_SEARCH:
        // These two ids are accepted, but nothing runs for them.
        return true;
    case ID_TEST_DLL:
        OnTestDll();
        return true;
    case ID_TEST_DETAIL_PATENT:
        OnTestDetailPatent();
        return true;
    case ID_TEST_AUTHUSER:
        OnTestAuthUser();
        return true;
    case ID_TEST_FILE_CONVERT:
        OnTestFileConvert();
        return true;
    case ID_LIST_CODE_PAGES:
        OnListCodePages();
        return true;
    default:
        return false;
    }
}

bool CVELTNOLKView::OnTest() {
    const std::optional<std::string> page = ReadConfigText(InWorkingFolder(kCleanSource));
    if (!page) return false;
    CHttpFetchWnd fetch;
    fetch.Create();
    return WriteBytes(InWorkingFolder(kCleanTarget), fetch.CleanPage(*page));
}

bool CVELTNOLKView::OnTestIAccessor() {
    const CMultiLangConv conv;
    return WriteBytes(InWorkingFolder(kConvertTarget), conv.Convert(FixedJapaneseAddress(), 932, 51932));
}

bool CVELTNOLKView::OnTestDll() {
    const std::string file = PluginFileName(kTestPlugin);
    for (const std::filesystem::path& folder : m_pluginFolders) {
        const std::filesystem::path path = folder / file;
        // The first folder that has the file decides: if loading it fails, the later folders are
        // not tried.
        if (!std::filesystem::exists(path)) continue;
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        using TestFn = void (*)(char*);
        auto test = reinterpret_cast<TestFn>(::dlsym(library, "Test"));
        // The buffer holds the terminator and nothing else, and it is writable because the entry
        // takes a plain char pointer.
        char empty[1] = {0};
        if (test) test(empty);
        ::dlclose(library);
        // After dlclose the pointer is only compared with null; the call itself has to come before
        // the library is closed.
        return test != nullptr;
    }
    return false;
}

bool CVELTNOLKView::OnTestDetailPatent() {
    CSearchSiteList list;
    list.LoadAll();
    const VeltParseDetailPatentFn parse = list.GetDetailParser(kDetailSite);
    const CSearchSite* site = list.FindSite(kDetailSite);
    // Both are needed: the parser is the function to call, and the site supplies the rule passed
    // to it.
    if (!parse || !site) return false;
    const std::optional<std::string> page = ReadBytes(InWorkingFolder(kDetailSource));
    if (!page) return false;
    std::array<std::int32_t, VELT_DETAIL_OUTPUT_COUNT> sizes{};
    std::vector<std::vector<char>> buffers;
    std::array<char*, VELT_DETAIL_OUTPUT_COUNT> fields{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Field 21, counted from 0, gets 102400 bytes and each other field 1024. The parser
        // receives these sizes beside the pointers.
        sizes[i] = i == 21 ? 102400 : 1024;
        buffers.emplace_back(static_cast<std::size_t>(sizes[i]), '\0');
        // These pointers stay valid while buffers grows: moving an inner vector hands over its
        // heap block, so data() does not change.
        fields[i] = buffers.back().data();
    }
    // The parsed fields are discarded on return; the result true reports the call, not what was
    // found.
    parse(site->GetRuleDetail().GetView(), page->data(), page->size(), fields.data(), sizes.data());
    return true;
}

void CVELTNOLKView::OnTestAuthUser() {
    // Without a main frame the command does nothing.
    if (g_pMainFrame) g_pMainFrame->WindowProc(velt::WM_VELT_AGENT_PAID_SEARCH, 0, 0);
}

void CVELTNOLKView::OnListCodePages() {
    velt::forms::MsgBox(CMultiLangConv::ListCodePages());
}

int CVELTNOLKView::OnTestFileConvert() {
    const std::int32_t job = CJobMangerWnd::GetJobID(kConvertSubject);
    // Job ids start at 1; a lower value means there is no job to import into, and nothing needs
    // dropping.
    if (job < 1) return 0;
    const int stored = g_engineSearch.ImportFile(job, kConvertSite, (velt::workingFolder() / kConvertSource).string());
    // A test of the conversion only: its hits are never analysed, and are
    // left to the clean-up as before.
    g_dbAdapter.DropJob(job);
    return stored;
}

}  // namespace velt::agent::ui
