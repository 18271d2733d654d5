#pragma once
// The dialogs that the tree-menu dispatcher opens, and the registry through
// which it finds them. The dialogs are forms of the dialog families built on
// this core (datamgr/navigator, datamgr/editor, datamgr/exchange,
// datamgr/codes, datamgr/tools); each family wraps its forms in a
// TreeMenuDialog and adds them by the form's name in its own registration
// list (for example registerNavigatorDialogs in
// datamgr/navigator/NavigatorDialogList.cpp), which the library runs once at
// start. A menu index whose form is not registered answers "nothing done".
//
// Threads: forms live on the GUI thread; the dispatcher and the registry are
// used from the thread that calls the dispatcher, which is the main
// program's window thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr {

// Names of the forms by which they are registered.
inline constexpr const char* kFrmNavigator = "frmNavigator";
inline constexpr const char* kFrmMerge = "frmMerge";
inline constexpr const char* kFrmFiltering = "frmFiltering";
inline constexpr const char* kFrmCodeMgmt = "frmCodeMgmt";
inline constexpr const char* kFrmRep = "frmRep";
inline constexpr const char* kFrmTreeInfo = "frmTreeInfo";
inline constexpr const char* kFrmEdit = "frmEdit";
inline constexpr const char* kFrmMergeMDBFile = "frmMergeMDBFile";
inline constexpr const char* kFrmTest = "frmTest";
inline constexpr const char* kFrmExcelExport = "frmExcelExport";
inline constexpr const char* kFrmExcelImport = "frmExcelImport";
inline constexpr const char* kFrmZUNO = "frmZUNO";
inline constexpr const char* kFrmOptions = "frmOptions";

// One dialog as the dispatcher sees it: it takes its properties, then is
// shown. The form leaves its outcome in gintDialogResult from its own OK and
// Close handlers (or leaves it alone, as the tools do) and unloads itself.
class TreeMenuDialog {
public:
    virtual ~TreeMenuDialog() = default;
    // lngSubjectId: the subject the dialog works on.
    virtual void setSubjectId(std::int32_t lngSubjectId) = 0;
    // intTabIndex: the tab page to open on; only the code-table editor and
    // the representative-names tool have one, so the default ignores it.
    virtual void setTabIndex(std::int16_t intTabIndex);
    // Shows the form on the calling thread: modal (vbModal) returns once the
    // form has closed, modeless (vbModeless) at once. Errors raise.
    virtual void show(int modal) = 0;
};

class TreeDialogRegistry {
public:
    using Factory = std::function<std::unique_ptr<TreeMenuDialog>()>;

    // Registers a form by name; a name registered twice throws
    // std::logic_error (the list has one line per form).
    void add(std::string formName, Factory factory);
    bool contains(std::string_view formName) const;
    std::vector<std::string> formNames() const;

    // The form's single instance, made by its factory on first reference and
    // kept, like a form's default instance, so that what a form remembers
    // between openings lasts. Null when the name is not registered.
    TreeMenuDialog* instance(std::string_view formName);

    // Destroys the instances made so far (a program does this before its
    // application object goes away); the next reference makes new ones.
    void clearInstances();

private:
    struct Entry {
        Factory factory;
        std::unique_ptr<TreeMenuDialog> instance;
    };
    std::map<std::string, Entry, std::less<>> m_entries;
};

// The data manager's registry, filled by the families' lists when the
// library starts (datamgr/com/FamilyLists.cpp).
TreeDialogRegistry& treeMenuDialogs();

}  // namespace velt::mgr
