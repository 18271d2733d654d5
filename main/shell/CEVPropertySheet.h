#pragma once
// The analysis wizard: a modeless window of seven pages that leads from a
// purpose (page 1) through a question (pages 2-6, 23 questions in all) to
// the one to four charts that answer it (page 7). Its choices are kept in
// the frame (m_nWizardPurpose, m_nWizardQuestion, m_nWizardChart); Finish
// ("작성하기") asks for the chosen chart as the analysis tree does and leaves
// the wizard open; Cancel closes the window only. Texts come from the
// frame's text table. UI thread only.

#include <QDialog>

#include <array>
#include <vector>

class CMainFrame;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// One page: a group box of option buttons and up to three statics.
class CEVSheet : public QWidget {
    Q_OBJECT
public:
    CEVSheet(int page, int buttonCount, QWidget* parent);

    int m_nPage;             // 1-7
    bool m_bChosen = false;  // an option button of this page was clicked
    CMainFrame* m_pMainFrame = nullptr;
    bool m_bInitialised = false;

    QGroupBox* m_group = nullptr;                // 1085
    std::vector<QRadioButton*> m_buttons;        // 1063, 1064, ...
    QLabel* m_static1091 = nullptr;              // page 7: the filter note
    QLabel* m_static1092 = nullptr;              // pages 2-7: step 1
    QLabel* m_static1093 = nullptr;              // page 7: step 2
    QButtonGroup* m_buttonGroup = nullptr;
};

class CEVPropertySheet : public QDialog {
    Q_OBJECT
public:
    // One chart that answers a question: its analysis index, and whether a
    // filter is needed first (a "*" before its label).
    struct WizardChart {
        int index;
        bool starred;
    };
    // The charts of question q (1-23) in button order; empty outside 1-23.
    static std::vector<WizardChart> ChartsOfQuestion(int q);
    // The page (2-6) of a question's purpose; 0 outside 1-23.
    static int PageOfQuestion(int q);

    explicit CEVPropertySheet(QWidget* parent = nullptr);

    // 0-based index of the page shown.
    int GetActiveIndex() const;
    CEVSheet* Page(int page) const { return m_pages[size_t(page - 1)]; }
    // A click on option button i (0-based) of a page.
    void OnOption(int page, int i);
    // The wizard's buttons; Next and Back return whether the page changed.
    bool OnWizardNext();
    bool OnWizardBack();
    // Opens the chosen chart (page 7); the wizard stays open.
    void OnWizardFinish();
    void OnCancel();

    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnFinish = nullptr;
    QPushButton* m_btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetActivePage(int page);
    // The texts of a page as the current choices make them.
    void RefreshPage(CEVSheet& page);
    void RefreshSummary(CEVSheet& page);
    void ShowChooseMessage();
    QString Text(int element) const;

    CMainFrame* m_pMainFrame = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::array<CEVSheet*, 7> m_pages{};
};
