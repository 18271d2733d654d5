#pragma once
#include <QObject>

#include <string>

namespace velt::forms {

// The common file dialog of form code (no window of its own on the form).
//
// Filter is written as form code writes it: description|pattern pairs,
// "Excel (*.xls)|*.xls|All (*.*)|*.*", patterns of one entry separated by
// ";". FilterIndex counts from 1. FileName is the full path; it also
// preselects the file when the dialog opens.
//
// ShowOpen/ShowSave return true when a file was chosen (FileName then holds
// it). On a cancel they return false and leave FileName as it was, as the
// original control did; with CancelError set they throw FormsError 32755
// instead. ShowSave asks before replacing a file only with the flag
// cdlOFNOverwritePrompt. GUI thread (a worker uses runOnGuiThread).
// While a testing::Script is active the answer comes from the script.
class CommonDialog : public QObject {
    Q_OBJECT
public:
    explicit CommonDialog(QObject* parent = nullptr);

    std::string Filter() const { return m_filter; }
    void setFilter(const std::string& filter) { m_filter = filter; }
    int FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }
    std::string FileName() const { return m_fileName; }
    void setFileName(const std::string& fileName) { m_fileName = fileName; }
    // The file's name without its folder.
    std::string FileTitle() const;
    std::string DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const std::string& title) { m_dialogTitle = title; }
    std::string InitDir() const { return m_initDir; }
    void setInitDir(const std::string& folder) { m_initDir = folder; }
    std::string DefaultExt() const { return m_defaultExt; }
    void setDefaultExt(const std::string& extension) { m_defaultExt = extension; }
    int Flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool on) { m_cancelError = on; }

    bool ShowOpen();
    bool ShowSave();

    // "A (*.a)|*.a|B|*.b;*.c" as Qt's name filters ("A (*.a)", "B (*.b *.c)").
    static std::string qtNameFilters(const std::string& filter);

private:
    bool show(bool save);

    std::string m_filter;
    int m_filterIndex = 1;
    std::string m_fileName;
    std::string m_dialogTitle;
    std::string m_initDir;
    std::string m_defaultExt;
    int m_flags = 0;
    bool m_cancelError = false;
};

}  // namespace velt::forms
