/*
 * Leads the user from a purpose through a question to a chart and hands that chart to the analysis
 * view. OnOption writes each click to the frame as a 1-based number, and the Next, Back and Finish
 * handlers read those numbers to pick a page or a chart. SetActivePage refreshes a page's texts
 * before showing it, because they depend on choices made on other pages. The button counts, the
 * layout table and the question ranges per page describe the same seven pages and have to be
 * changed together.
 */
#include "main/shell/CEVPropertySheet.h"

#include "main/shell/CAnalysisView.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/DialogUnits.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "platform/forms/Constants.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Text-table elements of the wizard (m_astrWizardText).
constexpr int kPurposeText = 0;    // purpose p at p - 1
// q counts from 1, so question 1 is element 5 and question 23 is element 27, just before the
// notes.
constexpr int kQuestionText = 4;   // question q at q + 4
constexpr int kCompanyNote = 28;   // "* : 특정기업으로 필터링 필요"
constexpr int kInventorNote = 29;  // "* : 특정발명자로 필터링 필요"
constexpr int kStepText = 30;      // "단계 1" .. "단계 3"
constexpr int kChooseMessage = 33;
constexpr int kTitlePrefix = 34;

// Where each page's controls stand, in dialog units.
struct PageLayout {
    QRect group;
    int buttonX;
    std::vector<int> buttonY;
    // A null rectangle means that the page has no such label.
    QRect static1092, static1093, static1091;
};

// Indexed by page - 1. Each row needs at least as many buttonY values as the page has buttons,
// since the CEVSheet constructor reads one per button without a check.
const std::array<PageLayout, 7>& Layouts() {
    static const std::array<PageLayout, 7> layouts{{
        {{8, 23, 279, 160}, 21, {44, 68, 93, 120, 148}, {}, {}, {}},
        {{8, 23, 280, 160}, 19, {32, 52, 73, 94, 115, 138, 161}, {7, 7, 281, 15}, {}, {}},
        {{8, 23, 281, 160}, 19, {44, 68, 93, 120, 148}, {8, 7, 278, 15}, {}, {}},
        {{8, 23, 280, 160}, 21, {62, 86, 111, 138}, {9, 7, 273, 15}, {}, {}},
        {{8, 23, 279, 160}, 21, {44, 68, 93, 120, 148}, {10, 7, 277, 15}, {}, {}},
        {{8, 23, 280, 160}, 23, {68, 120}, {9, 7, 279, 15}, {}, {}},
        {{8, 45, 280, 138}, 25, {71, 95, 120, 146}, {10, 7, 277, 11}, {10, 21, 273, 11}, {10, 34, 274, 11}},
    }};
    return layouts;
}

QFont PageFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

// Which note a question's starred charts need.
int NoteOfQuestion(int q) {
    // The questions given a note here are the ones with a starred entry in ChartsOfQuestion: 1 to
    // 5, 7 and 14. A star added to another question needs a note here too, or page 7 shows the
    // star unexplained.
    if (q == 14) return kInventorNote;
    if ((q >= 1 && q <= 5) || q == 7) return kCompanyNote;
    return -1;
}

}  // namespace

CEVSheet::CEVSheet(int page, int buttonCount, QWidget* parent) : QWidget(parent), m_nPage(page) {
    setObjectName(QStringLiteral("CEVSheet%1").arg(page));
    setFont(PageFont());
    // Built from the page's font, so the font has to be set before this line; otherwise the
    // controls would be measured with the inherited one.
    const orbinal::DialogUnits du(font());
    const PageLayout& layout = Layouts()[size_t(page - 1)];
    setFixedSize(du.px(295), du.py(page == 7 ? 209 : 210));
    // Made before the option buttons, which are its siblings and not its children: later siblings
    // lie on top, so the box does not cover them.
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("group1085"));
    m_group->setGeometry(du.rect(layout.group.x(), layout.group.y(), layout.group.width(), layout.group.height()));
    m_buttonGroup = new QButtonGroup(this);
    for (int i = 0; i < buttonCount; ++i) {
        // The caption is a placeholder that RefreshPage or RefreshSummary replaces when the page
        // is shown.
        auto* button = new QRadioButton(QStringLiteral("Radio1"), this);
        button->setObjectName(QStringLiteral("option%1").arg(1063 + i));
        // The fifth button of page 1 stands one unit further right than the four above it.
        const int x = page == 1 && i == 4 ? 22 : layout.buttonX;
        button->setGeometry(du.rect(x, layout.buttonY[size_t(i)], 241, 17));
        m_buttonGroup->addButton(button, i);
        m_buttons.push_back(button);
    }
    auto label = [&](QLabel*& member, const QRect& r, int id) {
        // The member stays null when the page has no such label. Page 1 has none of the three and
        // only page 7 has all, so RefreshPage must not touch a label before it has checked the
        // page.
        if (r.isNull()) return;
        member = new QLabel(this);
        member->setObjectName(QStringLiteral("static%1").arg(id));
        member->setGeometry(du.rect(r.x(), r.y(), r.width(), r.height()));
    };
    label(m_static1092, layout.static1092, 1092);
    label(m_static1093, layout.static1093, 1093);
    label(m_static1091, layout.static1091, 1091);
}

// The order of a list is the order of the buttons on page 7, and OnWizardFinish picks by the same
// position: for question 8 the first button is index 12 and the second index 6. A list may hold
// four charts at most, as question 17 does, because page 7 has four buttons and RefreshSummary
// would leave out a fifth.
std::vector<CEVPropertySheet::WizardChart> CEVPropertySheet::ChartsOfQuestion(int q) {
    // Analysis indexes: chart id CHTnnn is index nnn - 1.
    static const std::array<std::vector<WizardChart>, 23> charts{{
        {{3, true}, {22, false}, {31, false}},  // 1: CHT004, CHT023, CHT032
        {{35, true}},                           // 2: CHT036
        {{1, true}, {11, true}, {15, true}},    // 3: CHT002, CHT012, CHT016
        {{19, true}, {32, true}},               // 4: CHT020, CHT033
        {{19, true}, {32, true}},               // 5: CHT020, CHT033
        {{25, false}},                          // 6: CHT026
        {{30, true}},                           // 7: CHT031
        {{12, false}, {6, false}},              // 8: CHT013, CHT007
        {{22, false}, {31, false}, {34, false}},  // 9: CHT023, CHT032, CHT035
        {{33, false}},                            // 10: CHT034
        {{33, false}, {12, false}},               // 11: CHT034, CHT013
        {{22, false}, {31, false}},               // 12: CHT023, CHT032
        {{30, false}},                            // 13: CHT031
        {{13, true}},                             // 14: CHT014
        {{45, false}},                            // 15: CHT046
        {{24, false}},                            // 16: CHT025
        {{2, false}, {12, false}, {6, false}, {34, false}},  // 17: CHT003, CHT013, CHT007, CHT035
        {{18, false}, {14, false}},                          // 18: CHT019, CHT015
        {{13, false}, {32, false}},                          // 19: CHT014, CHT033
        {{22, false}, {31, false}},                          // 20: CHT023, CHT032
        {{32, false}},                                       // 21: CHT033
        {{41, false}},                                       // 22: CHT042
        {{38, false}, {39, false}},                          // 23: CHT039, CHT040
    }};
    if (q < 1 || q > 23) return {};
    return charts[size_t(q - 1)];
}

// The ranges match the first question numbers used in RefreshPage and OnOption together with the
// button counts of pages 2 to 6: 7 + 5 + 4 + 5 + 2 = 23. The 0 for an unknown question makes
// OnWizardBack stay where it is.
int CEVPropertySheet::PageOfQuestion(int q) {
    if (q >= 1 && q <= 7) return 2;
    if (q >= 8 && q <= 12) return 3;
    if (q >= 13 && q <= 16) return 4;
    if (q >= 17 && q <= 21) return 5;
    if (q >= 22 && q <= 23) return 6;
    return 0;
}

// The frame pointer is read once, here. If the global is still null at that moment the wizard
// keeps a null frame, and its handlers then do nothing.
CEVPropertySheet::CEVPropertySheet(QWidget* parent) : QDialog(parent), m_pMainFrame(g_pMainFrame) {
    setObjectName(QStringLiteral("CEVPropertySheet"));
    setWindowTitle(QStringLiteral("Wizard"));
    setModal(false);
    // A caption and no close box: Cancel closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // Buttons per page; no count may exceed the number of buttonY values in Layouts for that page.
    const int counts[7] = {5, 7, 5, 4, 5, 2, 4};
    for (int p = 1; p <= 7; ++p) {
        auto* page = new CEVSheet(p, counts[p - 1], m_stack);
        page->m_pMainFrame = m_pMainFrame;
        m_pages[size_t(p - 1)] = page;
        m_stack->addWidget(page);
        // The connection is to clicked, which a setChecked call from code does not emit, so only a
        // real press of a button counts as a choice.
        for (int i = 0; i < counts[p - 1]; ++i)
            connect(page->m_buttons[size_t(i)], &QRadioButton::clicked, this, [this, p, i] { OnOption(p, i); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnBack = new QPushButton(QStringLiteral("< 뒤로(&B)"), this);
    m_btnNext = new QPushButton(QStringLiteral("다음(&N) >"), this);
    m_btnFinish = new QPushButton(QStringLiteral("작성하기"), this);
    m_btnCancel = new QPushButton(QStringLiteral("취소"), this);
    for (QPushButton* b : {m_btnBack, m_btnNext, m_btnFinish, m_btnCancel}) {
        // Keeps the Enter key from pressing one of these buttons, which a dialog would otherwise
        // do with its auto-default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(m_btnBack, &QPushButton::clicked, this, [this] { OnWizardBack(); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { OnWizardNext(); });
    connect(m_btnFinish, &QPushButton::clicked, this, &CEVPropertySheet::OnWizardFinish);
    connect(m_btnCancel, &QPushButton::clicked, this, &CEVPropertySheet::OnCancel);
    // Comes last because it uses the stack, the pages and the Back, Next and Finish buttons made
    // above.
    SetActivePage(1);
}

// An index outside the table, or no frame, gives an empty text, so a purpose still at 0 (element
// -1) leaves a blank and does not read out of bounds.
QString CEVPropertySheet::Text(int element) const {
    if (!m_pMainFrame || element < 0 || element >= int(m_pMainFrame->m_astrWizardText.size())) return {};
    return m_pMainFrame->m_astrWizardText[size_t(element)];
}

int CEVPropertySheet::GetActiveIndex() const {
    return m_stack->currentIndex();
}

// Page numbers run from 1 to 7 here and Page() does not check them, so callers have to stay in
// that range.
void CEVPropertySheet::SetActivePage(int page) {
    CEVSheet& sheet = *Page(page);
    if (!sheet.m_bInitialised) {
        // Going back to a page leaves the caption alone. A subject label that changed in the
        // meantime appears only when a page not shown before is opened.
        sheet.m_bInitialised = true;
        // A page's title is taken when it is first shown.
        if (m_pMainFrame) setWindowTitle(Text(kTitlePrefix) + m_pMainFrame->m_strSubjectLabel);
    }
    RefreshPage(sheet);
    m_stack->setCurrentWidget(&sheet);
    m_btnBack->setVisible(page != 1);
    m_btnNext->setVisible(page != 7);
    m_btnFinish->setVisible(page == 7);
}

void CEVPropertySheet::RefreshPage(CEVSheet& page) {
    if (!m_pMainFrame) return;
    const int p = page.m_nPage;
    // Page 1 takes element 30, pages 2 to 6 take 31 and page 7 takes 32.
    page.m_group->setTitle(Text(kStepText + (p == 1 ? 0 : p == 7 ? 2 : 1)));
    if (p == 1) {
        for (int i = 0; i < 5; ++i) page.m_buttons[size_t(i)]->setText(Text(kPurposeText + i));
        return;
    }
    // Page 1 has returned by now, so the label exists. Purpose 3 gives element 30, a colon and
    // element 2.
    page.m_static1092->setText(Text(kStepText) + QStringLiteral(": ") +
                               Text(kPurposeText + m_pMainFrame->m_nWizardPurpose - 1));
    if (p == 7) {
        RefreshSummary(page);
        page.m_static1093->setText(Text(kStepText + 1) + QStringLiteral(": ") +
                                   Text(kQuestionText + m_pMainFrame->m_nWizardQuestion));
        return;
    }
    // The first question of the page. On page 4 it is 13, so the third button shows element 4 + 13
    // + 2 = 19, the text of question 15.
    const int first = p == 2 ? 1 : p == 3 ? 8 : p == 4 ? 13 : p == 5 ? 17 : 22;
    for (size_t i = 0; i < page.m_buttons.size(); ++i)
        page.m_buttons[i]->setText(Text(kQuestionText + first + int(i)));
}

void CEVPropertySheet::RefreshSummary(CEVSheet& page) {
    const int q = m_pMainFrame->m_nWizardQuestion;
    if (q < 1 || q > 23) return;
    const std::vector<WizardChart> charts = ChartsOfQuestion(q);
    for (size_t i = 0; i < page.m_buttons.size(); ++i) {
        QRadioButton* button = page.m_buttons[i];
        // Question 2 has one chart, so the other three buttons are hidden; a later question with
        // more charts shows them again.
        if (i >= charts.size()) {
            // Hidden, its selection kept.
            button->hide();
            continue;
        }
        const QString name = m_pMainFrame->m_astrChartName[size_t(charts[i].index)];
        button->setText(charts[i].starred ? u'*' + name : name);
        button->show();
    }
    // For a question without a note the label is cleared, so that the note of an earlier question
    // does not stay.
    const int note = NoteOfQuestion(q);
    page.m_static1091->setText(note < 0 ? QString() : Text(note));
}

// Stores the choice in the frame counted from 1: the third button (i = 2) of page 5 becomes
// question 17 + 2 = 19. The page's m_bChosen, which Next and Finish test, is set here and not
// cleared again.
void CEVPropertySheet::OnOption(int page, int i) {
    if (!m_pMainFrame) return;
    CEVSheet& sheet = *Page(page);
    sheet.m_bChosen = true;
    if (page == 1) {
        m_pMainFrame->m_nWizardPurpose = i + 1;
    } else if (page == 7) {
        m_pMainFrame->m_nWizardChart = i + 1;
    } else {
        const int first = page == 2 ? 1 : page == 3 ? 8 : page == 4 ? 13 : page == 5 ? 17 : 22;
        m_pMainFrame->m_nWizardQuestion = first + i;
    }
}

void CEVPropertySheet::ShowChooseMessage() {
    orbinal::MessageBox(Text(kChooseMessage), QStringLiteral("VELT 2.1"), velt::forms::vbInformation);
}

bool CEVPropertySheet::OnWizardNext() {
    const int page = GetActiveIndex() + 1;
    if (page == 7 || !m_pMainFrame) return false;
    if (!Page(page)->m_bChosen) {
        ShowChooseMessage();
        return false;
    }
    if (page == 1) {
        const int p = m_pMainFrame->m_nWizardPurpose;
        // Purpose p has its questions on page p + 1, so this range keeps the target within pages 2
        // to 6.
        if (p < 1 || p > 5) return false;
        SetActivePage(p + 1);
    } else {
        SetActivePage(7);
    }
    return true;
}

bool CEVPropertySheet::OnWizardBack() {
    const int page = GetActiveIndex() + 1;
    if (page == 1 || !m_pMainFrame) return false;
    if (page == 7) {
        // Page 7 is reached from five different pages, so the way back is worked out from the
        // stored question.
        const int target = PageOfQuestion(m_pMainFrame->m_nWizardQuestion);
        if (target == 0) return false;
        SetActivePage(target);
    } else {
        SetActivePage(1);
    }
    return true;
}

void CEVPropertySheet::OnWizardFinish() {
    // The active index counts from 0, so 6 is page 7.
    if (!m_pMainFrame || GetActiveIndex() != 6) return;
    CAnalysisView* view =
        m_pMainFrame->m_wndLeftPane ? m_pMainFrame->m_wndLeftPane->GetView<CAnalysisView>() : nullptr;
    if (!view) return;
    if (!Page(7)->m_bChosen) {
        ShowChooseMessage();
        return;
    }
    const std::vector<WizardChart> charts = ChartsOfQuestion(m_pMainFrame->m_nWizardQuestion);
    const int k = m_pMainFrame->m_nWizardChart;
    // The stored number may date from a question with more charts: 3, chosen under question 1,
    // lies beyond the single chart of question 2, and then nothing is opened.
    if (k < 1 || k > int(charts.size())) return;
    const QString name = m_pMainFrame->m_astrChartName[size_t(charts[size_t(k - 1)].index)];
    // OnPmAnalysis takes no argument, so the chart name has to be in the view and in the frame
    // before the call.
    view->m_strSelText = name;
    m_pMainFrame->m_strChartName = name;
    view->OnPmAnalysis();
}

void CEVPropertySheet::OnCancel() {
    // Hiding keeps the current page and the selected buttons for the next time the window is
    // shown.
    hide();
}

void CEVPropertySheet::closeEvent(QCloseEvent* event) {
    // The window goes, the object stays with the analysis tree.
    event->accept();
    hide();
}
