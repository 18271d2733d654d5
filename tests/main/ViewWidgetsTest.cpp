// The small widgets of the analysis views: the partner list of the
// correlation maps and the coloured list of the citation view, checked on
// the rendered widgets.
#include "main/views/CColorListBox.h"
#include "main/views/CPartnerListDlg.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Testing.h"
#include "support/MainTestSupport.h"

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace orbinal::views::test {
namespace {

using Matrix = std::vector<std::vector<QString>>;

QString Q(const char* s) {
    return QString::fromUtf8(s);
}

struct Listed {
    std::vector<std::pair<QString, QString>> rows;
    QStringList heads;
    std::vector<int> widths;
    std::string caption;
};

// Opens the dialog through the forms runtime as the views do and reads what
// it shows while it is open.
Listed ShowPartnerList(const Matrix& matrix, int valueCol, const QString& columnTitle, const QString& title) {
    velt::forms::testing::Script script;
    Listed listed;
    script.onModalShow([&](velt::forms::Form& form) {
        auto& dlg = dynamic_cast<CPartnerListDlg&>(form);
        listed.caption = dlg.Caption();
        QTreeWidget* list = dlg.m_list;
        for (int c = 0; c < list->columnCount(); ++c) {
            listed.heads << list->headerItem()->text(c);
            listed.widths.push_back(list->columnWidth(c));
        }
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            listed.rows.emplace_back(list->topLevelItem(r)->text(0), list->topLevelItem(r)->text(1));
        dlg.m_btnOk->click();
    });
    CPartnerListDlg dlg;
    dlg.m_ppMatrix = &matrix;
    dlg.m_nValueCol = valueCol;
    dlg.m_strColumnTitle = columnTitle;
    dlg.m_nMatrixRows = int(matrix.size());
    dlg.m_strTitle = title;
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_FALSE(dlg.Loaded());
    return listed;
}

TEST(PartnerList, ListsEveryRowWithItsValueInTheChosenColumn) {
    orbinal::test::EnsureQApplication();
    const Matrix matrix = {{{}, Q("A"), Q("B"), Q("C")},
                           {Q("A"), Q("NULL"), Q("3"), Q("0")},
                           {Q("B"), Q("3"), Q("NULL"), {}},
                           {Q("C"), Q("0"), Q("1"), Q("NULL")}};
    const Listed b = ShowPartnerList(matrix, 2, Q("출원인"), Q("B의 공동출원인 리스트"));
    EXPECT_EQ(b.caption, "B의 공동출원인 리스트");
    EXPECT_EQ(b.heads, (QStringList{Q("출원인"), Q("Num")}));
    EXPECT_EQ(b.widths, (std::vector<int>{100, 50}));
    const std::vector<std::pair<QString, QString>> expected = {{Q("A"), Q("3")}, {Q("B"), Q("NULL")}, {Q("C"), Q("1")}};
    EXPECT_EQ(b.rows, expected);

    // Only the heads: an empty list with its two columns. A column beyond a
    // short row shows an empty value.
    const Listed heads = ShowPartnerList({{{}, Q("A")}}, 1, Q("발명자"), Q("A의 공동발명자 리스트"));
    EXPECT_TRUE(heads.rows.empty());
    EXPECT_EQ(heads.heads, (QStringList{Q("발명자"), Q("Num")}));
    const Listed ragged = ShowPartnerList({{{}, Q("A"), Q("B")}, {Q("A"), Q("2")}}, 2, Q("Technology"), Q("x"));
    ASSERT_EQ(ragged.rows.size(), 1u);
    EXPECT_EQ(ragged.rows[0], (std::pair<QString, QString>{Q("A"), QString()}));
}

// The rendered list: pixels of an item's bar and of its text.
class ColorListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        orbinal::test::EnsureQApplication();
        m_list.resize(240, 120);
        EXPECT_EQ(m_list.AddItem(Q("적색 특허 KR10-2001-0001234"), 255), 0);
        EXPECT_EQ(m_list.AddItem(Q("보통 특허 KR10-2002-0005678"), 0), 1);
        EXPECT_EQ(m_list.GetItemData(0), 255u);
        EXPECT_EQ(m_list.GetItemData(1), 0u);
    }
    // Counts the pixels of item `row` close to a colour.
    int Pixels(const QImage& image, int row, const QColor& colour) const {
        const QRect r = m_list.visualRect(m_list.model()->index(row, 0)).translated(m_list.viewport()->pos());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                        std::abs(p.blue() - colour.blue()) <=
                    30)
                    ++n;
            }
        return n;
    }
    QImage Render() { return m_list.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    CColorListBox m_list;
};

TEST_F(ColorListBoxTest, EachItemDrawsInItsColourAsTheTableSays) {
    const QPalette pal = m_list.palette();
    const QColor red(255, 0, 0), cyan(0, 255, 255), black(0, 0, 0);
    const QColor window = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    const QColor highlighted = pal.color(QPalette::HighlightedText);

    // Nothing selected: red text on the window colour; an ordinary item in
    // the window-text colour.
    QImage image = Render();
    EXPECT_GT(Pixels(image, 0, window), 0);
    EXPECT_GT(Pixels(image, 0, red), 10);
    EXPECT_EQ(Pixels(image, 0, cyan), 0);
    EXPECT_GT(Pixels(image, 1, text), 10);
    EXPECT_EQ(Pixels(image, 1, red), 0);

    // The red item selected: a red bar with cyan text.
    m_list.setCurrentRow(0);
    image = Render();
    const int area = m_list.visualRect(m_list.model()->index(0, 0)).width() *
                     m_list.visualRect(m_list.model()->index(0, 0)).height();
    EXPECT_GT(Pixels(image, 0, red), area / 2);
    EXPECT_GT(Pixels(image, 0, cyan), 10);

    // The ordinary item selected: a black bar with the highlight-text colour.
    m_list.setCurrentRow(1);
    image = Render();
    EXPECT_GT(Pixels(image, 1, black), area / 3);
    EXPECT_GT(Pixels(image, 1, highlighted), 10);
    EXPECT_EQ(Pixels(image, 0, cyan), 0) << "the red item is no longer selected";
    EXPECT_GT(Pixels(image, 0, red), 10);

    // A disabled list: unselected items in the grey-text colour.
    m_list.setCurrentRow(-1);
    m_list.clearSelection();
    m_list.setEnabled(false);
    image = Render();
    EXPECT_EQ(Pixels(image, 0, red), 0);
    EXPECT_GT(Pixels(image, 0, pal.color(QPalette::Disabled, QPalette::Text)), 10);
}

TEST_F(ColorListBoxTest, ItemsAreOneLineHighAndTheColoursInvert) {
    EXPECT_GE(m_list.MeasureItem(), m_list.fontMetrics().height());
    EXPECT_EQ(m_list.visualRect(m_list.model()->index(0, 0)).height(), m_list.MeasureItem());
    EXPECT_EQ(CColorListBox::Inverse(0x0000FF), 0xFFFF00u);
    EXPECT_EQ(CColorListBox::ToColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(CColorListBox::ToColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(m_list.GetItemData(7), 0u);
    // An empty list given the focus draws nothing and raises nothing.
    CColorListBox empty;
    empty.resize(100, 50);
    empty.setFocus();
    EXPECT_FALSE(empty.grab().isNull());
}

}  // namespace
}  // namespace orbinal::views::test
