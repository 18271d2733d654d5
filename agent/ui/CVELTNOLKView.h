#pragma once
// Developer commands of the agent: each exercises one piece of the engine or
// a plug-in on fixed files of the working folder. The agent's main window is
// never shown, so only tests reach them. The view draws nothing.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace velt::agent::ui {

class CVELTNOLKView {
public:
    static constexpr int ID_TEST = 32771;
    static constexpr int ID_TEST_IACCESSOR = 32772;
    static constexpr int ID_TEST_LISTCONF = 32773;
    static constexpr int ID_TEST_DLL = 32774;
    static constexpr int ID_TEST_DETAIL_PATENT = 32775;
    static constexpr int ID_TEST_SEARCH = 32776;
    static constexpr int ID_TEST_AUTHUSER = 32781;
    static constexpr int ID_TEST_FILE_CONVERT = 32782;
    static constexpr int ID_LIST_CODE_PAGES = 32785;

    // Fixed files, in the working folder.
    static constexpr const char* kCleanSource = "073136_DURU_7_1.html";
    static constexpr const char* kCleanTarget = "del_peldom.txt";
    static constexpr const char* kConvertTarget = "testfr.txt";
    static constexpr const char* kDetailSource = "uspto_detail.txt";
    static constexpr const char* kDetailSite = "USPTO";
    static constexpr const char* kTestPlugin = "NOLK";
    static constexpr const char* kConvertSource = "wips_EP_prir_3.TXT";
    static constexpr const char* kConvertSite = "WIPS_EPA";
    static constexpr std::int32_t kConvertSubject = 35;

    // Runs a command; false for an id that is not one of these.
    bool OnCommand(int nId);

    // "TEST": the cleaned page written to del_peldom.txt. False when a file
    // cannot be read or written.
    bool OnTest();
    // "TEST IAccessor": a fixed search address with Japanese text in code
    // page 932 converted to EUC-JP into testfr.txt.
    bool OnTestIAccessor();
    // "TEST DLL": calls the NOLK plug-in's "Test" entry with an empty text;
    // true only when the plug-in has one.
    bool OnTestDll();
    // "TEST Detail Patent": the USPTO site's detail parser over
    // uspto_detail.txt; true when the parser was called.
    bool OnTestDetailPatent();
    // "atuhuser TEST": the paid-site browser for subject 0.
    void OnTestAuthUser();
    // "파일 변환 TEST": wips_EP_prir_3.TXT imported as "WIPS_EPA" for a new job
    // of subject 35; what the import returns (0 without a job id).
    int OnTestFileConvert();
    // The converter's code pages in a message box.
    void OnListCodePages();

    // Where "TEST DLL" looks for the plug-in (the agent's plug-in folders).
    std::vector<std::filesystem::path> m_pluginFolders;

    CVELTNOLKView();
};

}  // namespace velt::agent::ui
