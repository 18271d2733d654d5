/*
 * Drives frmRep, the form that groups variant applicant names under one representative name,
 * against a test database and without user input. Names move between three lists: double-clicking
 * in the left one chooses a name, double-clicking in the centre one gives it back, and the right
 * one holds the saved representatives. A test opens the form for a subject, calls its event
 * handlers as clicks would, then compares the lists with the RefAssignee rows. Later tests change
 * the database between openings or in the middle of one, to check that kept names never go stale
 * or come from another subject. The last ones draw the form and measure its line spacing.
 */
#include "CodesFixture.h"

#include "datamgr/codes/RepNames.h"
#include "datamgr/codes/frmRep.h"
#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "tests/support/OtherProgram.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace velt::mgr;
using velt::mgr::codes::frmRep;
using velt::testsupport::describe;

namespace velt::mgr::codes::test {
namespace {

using Names = std::vector<std::string>;

// Patents of the child subject supply six distinct names, so the expected lists below can be
// worked out from SetUp. Pairs are stored under the root, not under the child that the form is
// opened for.
class RepTest : public CodesTest {
protected:
    void SetUp() override {
        CodesTest::SetUp();
        // Applicant names as the subject's patents write them.
        addPatent(child, root, "P1", {{"assignees", "Samsung Elec.|삼성전자(주)"}, {"assignees_country", "KR|KR"}});
        // The blanks around the first name are deliberate: the lists must show it trimmed, as
        // "SAMSUNG ELECTRONICS".
        addPatent(child, root, "P2", {{"assignees", " SAMSUNG ELECTRONICS |O'Neil Corp"}});
        addPatent(child, root, "P3", {{"assignees", "LG전자|lg electronics"}});
        // A variant that occurs only in another subject of the same tree.
        addPatent(grandchild, root, "P9", {{"assignees", "Samsung Co"}});
    }

    // Reads the rows on screen, which the search text can narrow. The form's lstLeft is a separate
    // list of names, so tests compare both to catch the two drifting apart.
    static Names visible(const frmRep& f) {
        Names out;
        for (int i = 0; i < f.lstLeftVisible->ListCount(); ++i) out.push_back(f.lstLeftVisible->List(i));
        return out;
    }
    static Names list(const velt::forms::ListBox& l) {
        Names out;
        for (int i = 0; i < l.ListCount(); ++i) out.push_back(l.List(i));
        return out;
    }
    // Compares exactly, case included, so "LG전자" and "lg전자" would be different entries. Returns -1
    // when the name is absent.
    static int indexOf(const velt::forms::ListBox& l, const std::string& name) {
        for (int i = 0; i < l.ListCount(); ++i)
            if (l.List(i) == name) return i;
        return -1;
    }
    // Double-clicks the name in the visible left list.
    static void choose(frmRep& f, const std::string& name) {
        // The position is looked up anew for each choice, because a chosen name leaves the list
        // and the rows below it move up.
        const int i = indexOf(*f.lstLeftVisible, name);
        // A fatal assertion returns from this helper alone; the calling test runs on after it.
        ASSERT_GE(i, 0) << name;
        f.lstLeftVisible->setListIndex(i);
        f.lstLeftVisible_DblClick();
    }
    // The binary collation fixes the order by bytes whatever the columns' own collation: "SAMSUNG
    // ELECTRONICS" comes before "Samsung Elec." because 'A' sorts before 'a', and Hangul follows
    // ASCII.
    std::string refRows() {
        return describe(
            rows("SELECT ref_name, real_name FROM RefAssignee WHERE root_id = ? "
                 "ORDER BY ref_name COLLATE BINARY, real_name COLLATE BINARY",
                 {root}));
    }
    // Saves the representative with the names chosen.
    void save(frmRep& f, const std::string& representative, const Names& names) {
        // Names already in the centre list are saved along with these, so a test that wants
        // exactly the given names must start with that list empty.
        for (const std::string& name : names) choose(f, name);
        f.txtInput->setText(representative);
        f.cmdOk_Click();
    }
};

TEST_F(RepTest, OpensWithTheSubjectsApplicantNamesSortedAndTheRepresentatives) {
    // The second pair belongs to another root, so it must not hide LG전자 here; the first one takes
    // Samsung Elec. out of the left list.
    db().execute("INSERT INTO RefAssignee VALUES (?, '삼성', 'Samsung Elec.'), (?, 'Other', 'LG전자')", {root, other});
    db().execute("INSERT INTO ApplAssignee (appl_num, assignee) VALUES ('X', 'left by another subject')");
    auto f = open<frmRep>(child);
    EXPECT_EQ(f->Caption(), "VELT 2.1 - 하위");
    // The form is opened for the child but works out the top of its tree, the key under which
    // pairs are stored.
    EXPECT_EQ(f->lngRootId, root);
    // The working table was rebuilt for the subject; names are trimmed.
    EXPECT_EQ(count("SELECT count(*) FROM ApplAssignee WHERE assignee = 'left by another subject'"), 0);
    EXPECT_EQ(visible(*f), (Names{"lg electronics", "LG전자", "O'Neil Corp", "SAMSUNG ELECTRONICS", "삼성전자(주)"}));
    EXPECT_EQ(f->lstLeft.items(), visible(*f));
    EXPECT_EQ(list(*f->lstRight), Names{"삼성"});
    EXPECT_EQ(f->cmdOk->Caption(), "대표명화");
    EXPECT_EQ(f->fraLeft->Caption(), "대표명화 되지 않는 출원인");
}

TEST_F(RepTest, SavingANewRepresentativeUnifiesTheChosenNames) {
    auto f = open<frmRep>(child);
    // The representative is typed with blanks around it; the message and the stored rows must have
    // it trimmed.
    save(*f, "  삼성전자 ", {"Samsung Elec.", "삼성전자(주)", "SAMSUNG ELECTRONICS"});
    EXPECT_EQ(messageTexts(), Names{"[삼성전자] 대표명이 생성되었습니다"});
    EXPECT_EQ(refRows(),
              "\"삼성전자\" | \"SAMSUNG ELECTRONICS\"\n\"삼성전자\" | \"Samsung Elec.\"\n"
              "\"삼성전자\" | \"삼성전자(주)\"\n");
    EXPECT_EQ(list(*f->lstRight), Names{"삼성전자"});
    // The representative just saved stays selected, while the centre list and the input are
    // emptied for the next one.
    EXPECT_EQ(f->lstRight->ListIndex(), 0);
    EXPECT_EQ(f->lstCenter->ListCount(), 0);
    EXPECT_EQ(f->txtInput->Text(), "");
    EXPECT_EQ(visible(*f), (Names{"lg electronics", "LG전자", "O'Neil Corp"}));
}

TEST_F(RepTest, ChangingARepresentativeReturnsTheNamesNoLongerChosen) {
    auto f = open<frmRep>(child);
    save(*f, "삼성", {"Samsung Elec.", "삼성전자(주)"});
    f->lstRight->setListIndex(0);
    f->lstRight_DblClick();
    EXPECT_EQ(list(*f->lstCenter), (Names{"Samsung Elec.", "삼성전자(주)"}));
    EXPECT_EQ(f->txtInput->Text(), "삼성");
    f->lstCenter->setListIndex(1);
    f->lstCenter_DblClick();  // 삼성전자(주) goes back
    choose(*f, "SAMSUNG ELECTRONICS");
    f->cmdOk_Click();
    EXPECT_EQ(messageTexts().back(), "[삼성] 대표명이 수정되었습니다");
    // The save replaces the set of variants: Samsung Elec. stays, the name given back loses its
    // row and the newly chosen one gains a row.
    EXPECT_EQ(refRows(), "\"삼성\" | \"SAMSUNG ELECTRONICS\"\n\"삼성\" | \"Samsung Elec.\"\n");
    EXPECT_EQ(visible(*f), (Names{"lg electronics", "LG전자", "O'Neil Corp", "삼성전자(주)"}));
}

TEST_F(RepTest, ANameMovedFromOneRepresentativeToAnotherLeavesTheFirst) {
    auto f = open<frmRep>(child);
    save(*f, "A", {"LG전자"});
    save(*f, "B", {"lg electronics"});
    // LG전자 belongs to A: open A and give it back to the left list, then
    // choose it for B.
    f->lstRight->setListIndex(indexOf(*f->lstRight, "A"));
    f->lstRight_DblClick();
    f->lstCenter->setListIndex(0);
    f->lstCenter_DblClick();
    // Nothing has been saved for A so far: the table still pairs it with LG전자, although the name
    // is already back in the left list, where choose finds it.
    f->cmdClear_Click();
    f->lstRight->setListIndex(indexOf(*f->lstRight, "B"));
    f->lstRight_DblClick();
    choose(*f, "LG전자");
    f->cmdOk_Click();
    // Saving B must also remove A's row for LG전자, or the name would belong to two representatives.
    EXPECT_EQ(refRows(), "\"B\" | \"LG전자\"\n\"B\" | \"lg electronics\"\n");
    EXPECT_EQ(list(*f->lstRight), Names{"B"});  // A has no variant left
}

TEST_F(RepTest, DeletingARepresentativeGivesBackAllItsVariants) {
    db().execute("INSERT INTO RefAssignee VALUES (?, 'Samsung', 'Samsung Co'), (?, 'Samsung', 'Samsung Elec.')",
                 {root, root});
    auto f = open<frmRep>(child);
    // Six names less Samsung Elec., which is paired. Samsung Co does not count, as no patent of
    // this subject has it.
    EXPECT_EQ(visible(*f).size(), 5u);
    choose(*f, "LG전자");  // an unsaved choice goes back too
    f->lstRight->setListIndex(0);
    f->cmdDelete_Click();
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_EQ(refRows(), "");
    EXPECT_EQ(f->lstRight->ListCount(), 0);
    // Seven names: the five from the opening, with LG전자 back from the centre, plus both freed
    // variants. Samsung Co appears although only the grandchild's patent has it, because variants
    // come back from the pairs and not from the subject's own names.
    EXPECT_EQ(visible(*f), (Names{"lg electronics", "LG전자", "O'Neil Corp", "Samsung Co", "Samsung Elec.",
                                  "SAMSUNG ELECTRONICS", "삼성전자(주)"}));
}

TEST_F(RepTest, RefusesAnEmptyRepresentativeAndADeleteWithoutOne) {
    auto f = open<frmRep>(child);
    choose(*f, "LG전자");
    // Blanks alone count as no name. The refusal must leave the chosen name in the centre list, so
    // that the user can type a representative and try again.
    f->txtInput->setText("   ");
    f->cmdOk_Click();
    f->cmdDelete_Click();
    EXPECT_EQ(messageTexts(), (Names{"출원인 대표명이 입력되지 않았습니다", "대표명을 선택해 주십시요\n"}));
    EXPECT_EQ(list(*f->lstCenter), Names{"LG전자"});
    EXPECT_EQ(refRows(), "");
}

TEST_F(RepTest, NamesWithQuotesAreSavedFoundAndDeleted) {
    auto f = open<frmRep>(child);
    // An apostrophe would end an SQL string literal early, so it is put in both the representative
    // and the variant and taken through save, open and delete.
    save(*f, "O'Neil", {"O'Neil Corp"});
    EXPECT_EQ(refRows(), "\"O'Neil\" | \"O'Neil Corp\"\n");
    f->lstRight->setListIndex(0);
    f->lstRight_DblClick();
    EXPECT_EQ(list(*f->lstCenter), Names{"O'Neil Corp"});
    f->cmdDelete_Click();
    EXPECT_EQ(refRows(), "");
    EXPECT_EQ(f->lstLeft.contains("O'Neil Corp"), true);
}

// One search: the text typed and the rows that must remain. The name becomes part of the test's
// name, so it has to be unique and made of letters and digits.
struct SearchCase {
    const char* name;
    const char* text;
    Names shown;
};

// Adds the parameter to the existing fixture, so each search starts from a freshly filled database
// and a newly opened form.
class RepSearchTest : public RepTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(RepSearchTest, FiltersTheVisibleList) {
    auto f = open<frmRep>(child);
    f->txtSearch->setText(GetParam().text);  // fires Change
    EXPECT_EQ(visible(*f), GetParam().shown);
}

// The text is sought anywhere in a name without regard to ASCII case. A lone "*" shows everything,
// but inside a text it is an ordinary character, so "s*g" finds nothing; "%" is no wildcard
// either. A leading blank is part of the text: " el" needs a blank before the "el".
INSTANTIATE_TEST_SUITE_P(
    Texts, RepSearchTest,
    ::testing::Values(
        SearchCase{"Empty",
                   "",
                   {"lg electronics", "LG전자", "O'Neil Corp", "Samsung Elec.", "SAMSUNG ELECTRONICS", "삼성전자(주)"}},
        SearchCase{"Star",
                   "*",
                   {"lg electronics", "LG전자", "O'Neil Corp", "Samsung Elec.", "SAMSUNG ELECTRONICS", "삼성전자(주)"}},
        SearchCase{"LowerCaseFindsUpperCase", "samsung", {"Samsung Elec.", "SAMSUNG ELECTRONICS"}},
        SearchCase{"StarInsideIsNoWildcard", "s*g", {}}, SearchCase{"Korean", "전자", {"LG전자", "삼성전자(주)"}},
        SearchCase{"LeadingBlankCounts", " el", {"lg electronics", "Samsung Elec.", "SAMSUNG ELECTRONICS"}},
        SearchCase{"Quote", "o'n", {"O'Neil Corp"}}, SearchCase{"Percent", "%", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepTest, AFailedSaveOrDeleteChangesNeitherTheTableNorTheLists) {
    // This pair also serves the delete further down: SQLite fires a delete trigger once per row,
    // so without a row to delete nothing would fail.
    db().execute("INSERT INTO RefAssignee VALUES (?, '삼성', 'Samsung Elec.')", {root});
    auto f = open<frmRep>(child);
    failInsertsInto("RefAssignee");
    choose(*f, "삼성전자(주)");
    f->txtInput->setText("삼성");
    // Taken after the choice and the typing, just before the click. Comparing the whole database
    // shows any part of a failed save that was not rolled back.
    const std::string before = dumpDatabase();
    const Names left = f->lstLeft.items();
    f->cmdOk_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("forced failure"), std::string::npos);
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_EQ(f->lstLeft.items(), left);
    // The user's unsaved work survives the failure, so the same save can be tried again.
    EXPECT_EQ(list(*f->lstCenter), Names{"삼성전자(주)"});
    EXPECT_EQ(f->txtInput->Text(), "삼성");
    EXPECT_EQ(list(*f->lstRight), Names{"삼성"});

    failDeletesFrom("RefAssignee");
    f->lstRight->setListIndex(0);
    f->cmdDelete_Click();
    ASSERT_EQ(m_script.messages().size(), 2u);
    // Compared with the same dump as before: neither failure may leave a trace, and the unsaved
    // choice in the centre also outlives the failed delete.
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_EQ(list(*f->lstRight), Names{"삼성"});
    EXPECT_EQ(list(*f->lstCenter), Names{"삼성전자(주)"});
    EXPECT_EQ(f->lstLeft.items(), left);
}

TEST(RepNamesTest, SortedListOrdersWithoutRegardToCaseAndRemovesExactNames) {
    velt::mgr::codes::SortedNameList names;
    // "A" and "a" differ in case alone and "B " has a trailing blank, to tell ordering, which
    // ignores case, from lookup, which is exact. "b" comes before "B " as the shorter of two
    // otherwise equal names.
    names.assign({"b", "A", "a", "B ", "가"});
    EXPECT_EQ(names.items(), (Names{"A", "a", "b", "B ", "가"}));
    EXPECT_TRUE(names.contains("a"));
    EXPECT_FALSE(names.contains("b "));
    // "B " is listed but "b " is not, so nothing is removed.
    EXPECT_FALSE(names.removeFirst("b "));
    EXPECT_TRUE(names.removeFirst("a"));
    // "A" is still there after "a" was removed, so this adds nothing; "ab" then goes in at its
    // sorted place, between "A" and "b".
    names.addUnlessListed("A");
    names.add("ab");
    EXPECT_EQ(names.items(), (Names{"A", "ab", "b", "B ", "가"}));
}

// The subject's distinct names are kept between openings while the working
// table holds the same build; what another program changes in between
// reaches the next opening, and so do pairs written by anyone.
TEST_F(RepTest, ReopeningShowsWhatAnotherProgramChangedInBetween) {
    // The form is destroyed at the end of this statement, so a hit at the next opening shows that
    // the names are kept outside the form.
    const Names first = open<frmRep>(child)->lstLeft.items();
    const std::uint64_t hits = velt::mgr::charts::keptReadHits();
    EXPECT_EQ(open<frmRep>(child)->lstLeft.items(), first);
    EXPECT_GT(velt::mgr::charts::keptReadHits(), hits);

    struct Step {
        const char* what;
        std::function<void()> change;
        Names expected;
    };
    // The steps build on one another and must run in this order: the second renames the applicant
    // of the patent that the first adds, and the last pairs that new name.
    const std::vector<Step> steps = {
        {"a patent added",
         [&] {
             addPatent(child, root, "P4", {{"assignees", "Hyundai"}});
         },
         {"Hyundai", "lg electronics", "LG전자", "O'Neil Corp", "Samsung Elec.", "SAMSUNG ELECTRONICS",
          "삼성전자(주)"}},
        {"a list changed",
         [&] { db().execute("UPDATE ApplMain SET assignees = 'Kia' WHERE appl_num = 'P4'"); },
         {"Kia", "lg electronics", "LG전자", "O'Neil Corp", "Samsung Elec.", "SAMSUNG ELECTRONICS", "삼성전자(주)"}},
        {"a patent deleted",
         [&] { db().execute("DELETE FROM ApplMain WHERE appl_num = 'P3'"); },
         {"Kia", "O'Neil Corp", "Samsung Elec.", "SAMSUNG ELECTRONICS", "삼성전자(주)"}},
        // Pairs compare as the names' column does: ASCII letters without
        // regard to case, other characters exactly.
        {"pairs added",
         [&] {
             // KIA and samsung elec. hide Kia and Samsung Elec. in spite of their case. The pair
             // without a real name must hide nothing; in SQL a NOT IN over a set with a NULL is
             // never true and would empty the list. The pair of the other root leaves O'Neil Corp
             // in place.
             db().execute(
                 "INSERT INTO RefAssignee VALUES (?, 'K', 'KIA'), (?, 'S', 'samsung elec.'), "
                 "(?, 'X', NULL), (?, 'O', 'O''Neil Corp')",
                 {root, root, root, other});
         },
         {"O'Neil Corp", "SAMSUNG ELECTRONICS", "삼성전자(주)"}},
    };
    for (const Step& step : steps) {
        step.change();
        auto f = open<frmRep>(child);
        EXPECT_EQ(f->lstLeft.items(), step.expected) << step.what;
        EXPECT_EQ(visible(*f), step.expected) << step.what;
    }
}

// ApplAssignee is shared by every program on the file. Another program
// rebuilds it for its own subject right after the dialog's rebuild (at
// opening), before a change of tab, or both before and during one: the
// lists are the subject's own names all the same, and a later opening of
// the unchanged subject still finds its names kept.
TEST_F(RepTest, AnotherProgramsRebuildNeverReachesTheNames) {
    addPatent(other, other, "Q1", {{"assignees", "Other Corp"}});
    // Neither Other Corp nor the grandchild's Samsung Co is among these, so a list read from a
    // foreign build would differ.
    const Names own{"lg electronics", "LG전자", "O'Neil Corp", "Samsung Elec.", "SAMSUNG ELECTRONICS", "삼성전자(주)"};
    struct Case {
        const char* name;
        std::int32_t otherSubject;
        int atOpening;    // how often between the opening's rebuild and its reading
        bool beforeTab;   // between the opening and a change of tab
        bool duringTab;   // between the change of tab's rebuild and its reading
    } cases[] = {
        {"at opening, another tree", other, 1, false, false},
        {"at opening, a subject of the same tree", grandchild, 1, false, false},
        {"at opening, in every run without the lock", other, velt::mgr::charts::kUnlockedRuns, false, false},
        {"before a change of tab", other, 0, true, false},
        {"before and during a change of tab", other, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<frmRep> f;
        {
            // Interferes while it is in scope; the block ends it before the lists are checked and
            // the tab is changed.
            velt::testsupport::OtherProgramBetween between("ApplAssignee", {"ApplAssignee"}, c.otherSubject,
                                                           c.atOpening);
            f = open<frmRep>(child);
            // Proves that the interference took place as often as planned. Without this the name
            // checks could pass with nothing having happened.
            EXPECT_EQ(between.acted(), c.atOpening);
            EXPECT_EQ(between.failure(), "");
        }
        EXPECT_EQ(f->lstLeft.items(), own);
        EXPECT_EQ(visible(*f), own);
        if (c.beforeTab) {
            // Leaves the shared table holding the other subject's names before the click. An empty
            // result means that the rebuild succeeded.
            ASSERT_EQ(velt::testsupport::otherProgramBuilds({"ApplAssignee"}, c.otherSubject), "");
            velt::testsupport::OtherProgramBetween between("ApplAssignee", {"ApplAssignee"}, c.otherSubject,
                                                           c.duringTab ? 1 : 0);
            f->TabStrip1_Click();
            EXPECT_EQ(between.acted(), c.duringTab ? 1 : 0);
            EXPECT_EQ(between.failure(), "");
            EXPECT_EQ(f->lstLeft.items(), own);
            EXPECT_EQ(visible(*f), own);
        }
        EXPECT_TRUE(messageTexts().empty());
    }
    const std::uint64_t hits = velt::mgr::charts::keptReadHits();
    EXPECT_EQ(open<frmRep>(child)->lstLeft.items(), own);
    EXPECT_GT(velt::mgr::charts::keptReadHits(), hits);
}

TEST_F(RepTest, Renders) {
    db().execute("INSERT INTO RefAssignee VALUES (?, '삼성전자', 'Samsung Elec.')", {root});
    auto f = open<frmRep>(child);
    choose(*f, "삼성전자(주)");
    f->lstRight->setListIndex(0);
    const QImage picture = renderForm(*f, "frmRep");
    EXPECT_EQ(picture.width(), 12645 / 15);
    f->Unload();
}

// The runs of pixel rows with ink (darker than mid-grey) in a picture: one
// per line of letters when the lines stand apart.
std::vector<std::pair<int, int>> inkBands(const QImage& picture) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        // One dark pixel is enough to mark the row, so the scan stops there.
        for (int x = 0; x < picture.width() && !ink; ++x) ink = qGray(picture.pixel(x, y)) < 128;
        if (!ink) continue;
        // A row directly below the last band extends it, otherwise a new band starts: ink in rows
        // 3, 4, 5, 9 and 10 gives {3, 5} and {9, 10}.
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

// The lists and the help text were spaced 12 px, the whole height that
// 굴림체's stand-in gives its Hangul at 9 points: the letters of a line
// touched those of the next. The entries of the lists now stand the height
// of the font's letters apart, and the letters of two lines of the help
// text at least two pixel rows.
TEST_F(RepTest, TheListsAndTheHelpTextGiveEachLineTheFontsHeight) {
    // Two representatives here and two choices below give the right and centre lists the two
    // entries that measuring a distance needs.
    db().execute("INSERT INTO RefAssignee VALUES (?, '삼성전자', 'Samsung Elec.'), (?, 'LG', 'LG전자')", {root, root});
    auto f = open<frmRep>(child);
    choose(*f, "삼성전자(주)");
    choose(*f, "lg electronics");
    f->Show();
    // The sample mixes Hangul, an accented capital and letters with descenders, so its box reaches
    // from the highest to the lowest ink a line is likely to have.
    const int letters = QFontMetrics(f->lstLeftVisible->font()).boundingRect(QStringLiteral("한글Ágjy|")).height();
    const struct {
        const char* name;
        velt::forms::ListBox* list;
    } lists[] = {{"lstLeftVisible", f->lstLeftVisible}, {"lstCenter", f->lstCenter}, {"lstRight", f->lstRight}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        // Fatal, because item(1) is null in a shorter list and is dereferenced by the measurement
        // that follows.
        ASSERT_GE(l.list->count(), 2);
        EXPECT_GE(l.list->visualItemRect(l.list->item(1)).top() - l.list->visualItemRect(l.list->item(0)).top(),
                  letters);
    }
    struct Shown {
        const char* name;
        QWidget* widget;
        int lines;  // at least
    };
    const Shown shown[] = {{"Label1", f->Label1, 3}, {"Label2", f->Label2, 2}, {"Label3", f->Label3, 2}, {"Label4", f->Label4, 2}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        const std::vector<std::pair<int, int>> bands = inkBands(s.widget->grab().toImage());
        // Lines that touch merge into one band, so too few bands is itself the failure; the gap
        // check below would have nothing to compare.
        ASSERT_GE(int(bands.size()), s.lines);
        // Counts the blank rows between neighbours: bands {3, 5} and {9, 10} are 9 - 5 - 1 = 3
        // rows apart.
        for (size_t i = 1; i < bands.size(); ++i) EXPECT_GE(bands[i].first - bands[i - 1].second - 1, 2) << "line " << i;
    }
    f->Unload();
}

}  // namespace
}  // namespace velt::mgr::codes::test
