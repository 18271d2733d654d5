// The navigator's record work without its window: how stored values show,
// the long-text breaks, what a typed cell stores, the marks of deletion, and
// the one field table the grids share.

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "datamgr/navigator/NavigatorRecords.h"
#include "datamgr/navigator/NavigatorRows.h"
#include "shared/PatentFields.h"
#include "tests/datamgr/navigator/NavigatorFixture.h"
#include "tests/support/OtherTool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velt::mgr::navigator::test {
namespace {

using velt::db::Variant;

TEST(PatentFieldsTest, TwentySevenDistinctColumnsWithCaptionsInTheStringTable) {
    std::set<std::string> columns;
    for (int n = 1; n <= velt::fields::kPatentFieldCount; ++n) {
        const velt::fields::PatentField* field = velt::fields::patentField(n);
        ASSERT_NE(field, nullptr) << n;
        EXPECT_EQ(field->number, n);
        EXPECT_TRUE(columns.insert(field->column).second) << field->column;
        EXPECT_NE(dataManagerString(field->captionId), nullptr) << field->column;
        EXPECT_EQ(velt::fields::patentFieldOfColumn(field->column), field);
    }
    EXPECT_EQ(velt::fields::patentField(0), nullptr);
    EXPECT_EQ(velt::fields::patentField(28), nullptr);
    EXPECT_EQ(LoadResString(velt::fields::patentField(1)->captionId), "출원번호");
    EXPECT_EQ(LoadResString(velt::fields::patentField(27)->captionId), "대표도면");
    for (const auto& kind : velt::fields::kPatentKinds) EXPECT_NE(dataManagerString(kind.nameId), nullptr) << kind.code;
}

TEST(CellTextTest, ShowsStoredValuesAsTheGridDoes) {
    struct Case {
        const char* name;
        int field;
        Variant value;
        const char* shown;
    } cases[] = {
        {"Null", 17, Variant::null(), ""},
        {"Empty", 17, Variant(), ""},
        {"empty text, indented field", 17, "", ""},
        {"title behind one blank", 17, "abc", " abc"},
        {"application date bare", 2, "abc", "abc"},
        {"field 9 bare", 9, "2001-01-01", "2001-01-01"},
        {"field 10 indented", 10, "JP1|JP2", " JP1|JP2"},
        {"last field indented", 27, "a.bmp", " a.bmp"},
        {"kind 11", 5, "11", "공개특허"},
        {"kind 12", 5, "12", "공개실용"},
        {"kind 21", 5, "21", "등록특허"},
        {"kind 22", 5, "22", "등록실용"},
        {"kind 31", 5, "31", "공고특허"},
        {"kind 32", 5, "32", "공고실용"},
        {"kind as a number", 5, 21, "등록특허"},
        {"other kind as stored", 5, "99", "99"},
        {"kind name stored as a name", 5, "공개특허", "공개특허"},
        {"Korean text", 12, "삼성전자", " 삼성전자"},
    };
    for (const Case& c : cases) EXPECT_EQ(cellText(c.field, c.value), c.shown) << c.name;
}

TEST(NormaliseBreaksTest, OneBreakForTwoAndCrLfEverywhere) {
    struct Case {
        const char* name;
        const char* text;
        const char* shown;
    } cases[] = {
        {"no break", "abc", "abc"},
        {"CR LF", "a\r\nb", "a\r\nb"},
        {"single LF", "a\nb", "a\r\nb"},
        {"single CR", "a\rb", "a\r\nb"},
        {"two breaks become one", "a\r\n\r\nb", "a\r\nb"},
        {"three become two", "a\n\n\nb", "a\r\n\r\nb"},
        {"four become two", "a\r\n\r\n\r\n\r\nb", "a\r\n\r\nb"},
        {"mixed", "a\r\n\nb\rc", "a\r\nb\r\nc"},
        {"trailing", "a\n", "a\r\n"},
        {"Korean kept", "첫 줄\n\n둘째", "첫 줄\r\n둘째"},
    };
    for (const Case& c : cases) EXPECT_EQ(normaliseBreaks(c.text), c.shown) << c.name;
}

// The order list's query: the view's filter through the subject's index of
// the marks, the sort field (an edited value where the copy holds one), the
// direction, the tie by storage order.
TEST(OrderQueryTest, ListsTheViewInTheOrderAsked) {
    struct Case {
        const char* name;
        View view;
        int field;
        const char* direction;
        std::vector<const char*> parts;
    } cases[] = {
        {"all by title descending", View::All, 17, kDescending,
         {"CASE WHEN e.rowid IS NULL THEN a.title ELSE e.title END COLLATE NOCASE DESC, a.rowid"}},
        {"filtered by number", View::Filtered, 1, kAscending,
         {"AND filter_flag = 1", "ORDER BY a.appl_num COLLATE NOCASE ASC, a.rowid"}},
        {"any other word sorts ascending", View::All, 2, "anything", {"a.appl_date ELSE e.appl_date END COLLATE NOCASE ASC"}},
        {"a field outside the table sorts by the number", View::All, 99, kAscending,
         {"ORDER BY a.appl_num COLLATE NOCASE ASC"}},
    };
    for (const Case& c : cases) {
        const std::string sql = orderQuery(c.view, c.field, c.direction);
        for (const char* part : c.parts) EXPECT_NE(sql.find(part), std::string::npos) << c.name << ": " << sql;
        EXPECT_EQ(sql.find("filter_flag") != std::string::npos, c.view == View::Filtered) << c.name;
        EXPECT_NE(sql.find("e.state >= 0"), std::string::npos) << c.name;
    }
}

// What a typed text stores, column by column, in the dialog's private copy.
class WriteCellTest : public NavigatorTest {
protected:
    void SetUp() override {
        NavigatorTest::SetUp();
        EnsureDatabase();
        m_copy = OpenPrivateWorkingCopy();
        createOrderList();
    }
    void TearDown() override {
        m_copy.reset();
        NavigatorTest::TearDown();
    }
    Row stored(const std::string& columns, const std::string& applNum = "KR-4") {
        Rows found = workingCopy("SELECT " + columns + " FROM ApplMainTemp WHERE appl_num = ?", {applNum});
        return found.empty() ? Row{} : found[0];
    }
    std::unique_ptr<PrivateWorkingCopy> m_copy;
};

TEST_F(WriteCellTest, StoresTheTypedTextAndMarksTheRecordEdited) {
    struct Case {
        const char* name;
        int field;
        const char* typed;
        const char* columns;
        Row expected;
    } cases[] = {
        {"kind name to its code", 5, "공고특허", "patent_class, state", {"31", 1}},
        {"each kind name", 5, "등록실용", "patent_class", {"22"}},
        {"kind name with a blank in front is no name", 5, " 공고특허", "patent_class", {"공고특허"}},
        {"a kind the table lacks", 5, "실용신안", "patent_class", {"실용신안"}},
        {"empty kind", 5, "", "patent_class", {N}},
        {"registration number sets its country", 3, " KR10-0001 ", "reg_num, reg_country", {"KR10-0001", "KR"}},
        {"publication number", 6, "JP2001-1", "public_num, public_country", {"JP2001-1", "JP"}},
        {"announcement number", 8, "us5", "anno_num, anno_country", {"us5", "us"}},
        {"a number of one character", 6, "K", "public_num, public_country", {"K", "K"}},
        {"Korean country letters", 8, "대한민국1", "anno_num, anno_country", {"대한민국1", "대한"}},
        {"emptied number empties its country", 6, "  ", "public_num, public_country", {N, N}},
        {"date", 2, "2004-05-06", "appl_date", {"2004-05-06"}},
        {"title trimmed", 17, "  새 제목  ", "title", {"새 제목"}},
        {"apostrophe", 21, "it's", "review_comment", {"it's"}},
        {"quotes, tabs and breaks as typed", 18, "a\t\"b\"\r\nc", "abstract", {"a\t\"b\"\r\nc"}},
        {"code column takes any text", 24, "없는코드", "code_importance", {"없는코드"}},
        {"empty text is NULL", 17, "", "title", {N}},
        {"last field", 27, "fig1.bmp", "drawing_file", {"fig1.bmp"}},
    };
    for (const Case& c : cases) {
        EmptyWorkingCopy();
        writeCell(s, c.field, "KR-4", c.typed);
        EXPECT_EQ(stored(c.columns), c.expected) << c.name;
        EXPECT_EQ(stored("state"), (Row{1})) << c.name;
        EXPECT_EQ(workingCopy("SELECT count(*) FROM ApplMainTemp WHERE state <> 0"), (Rows{{1}})) << c.name;
    }
}

TEST_F(WriteCellTest, NeverWritesTheKeyAndRefusesAnUnknownRecord) {
    writeCell(s, 1, "KR-4", "KR-999");
    EXPECT_EQ(stored("appl_num, state"), Row{});
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE appl_num = 'KR-999'"), 0);
    // A record whose number holds an apostrophe is found by it.
    db().execute("UPDATE ApplMain SET appl_num = 'KR''5' WHERE appl_num = 'KR-4'");
    EmptyWorkingCopy();
    writeCell(s, 17, "KR'5", "x");
    EXPECT_EQ(stored("title, state", "KR'5"), (Row{"x", 1}));
    // Numbers compare without regard to case, as the stored data expects.
    writeCell(s, 17, "kr-1", "lower");
    EXPECT_EQ(stored("title", "KR-1"), (Row{"lower"}));
    EXPECT_THROW(writeCell(s, 17, "KR-404", "lost"), VbError);
    EXPECT_THROW(writeCell(s, 17, "", "lost"), VbError);
    // Another subject's record of the number is not this subject's.
    EXPECT_THROW(writeCell(t, 17, "KR-2", "lost"), VbError);
}

// The copy holds what was changed: the first change brings the record in
// whole, under the rowid of its row in the subject; other records stay out.
TEST_F(WriteCellTest, TheCopyHoldsTheChangedRecordsOnly) {
    writeCell(s, 17, "KR-1", "first");
    writeCell(s, 21, "KR-1", "second");
    EXPECT_EQ(workingCopy("SELECT appl_num, title, review_comment, abstract, state FROM ApplMainTemp"),
              (Rows{{"KR-1", "first", "second", "첫 줄\r\n\r\n둘째 줄\n셋째", 1}}));
    EXPECT_EQ(workingCopy("SELECT e.rowid = m.rowid FROM ApplMainTemp e, ApplMain m "
                          "WHERE m.subject_id = ? AND m.appl_num = e.appl_num",
                          {s}),
              (Rows{{1}}));
}

TEST_F(WriteCellTest, MarksOnlyWhatTheViewShows) {
    struct Case {
        const char* name;
        View view;
        Rows marked;
    } cases[] = {
        {"filtered view leaves the hidden record", View::Filtered, {{"KR-1"}, {"KR-2"}, {"KR-4"}}},
        {"all records", View::All, {{"KR-1"}, {"KR-2"}, {"KR-3"}, {"KR-4"}}},
    };
    for (const Case& c : cases) {
        EmptyWorkingCopy();
        writeCell(s, 17, "KR-1", "edited before");
        EXPECT_EQ(fillOrderList(s, c.view, 1, kAscending), static_cast<std::int32_t>(c.marked.size())) << c.name;
        markShownDeleted(s);
        EXPECT_EQ(workingCopy("SELECT appl_num FROM ApplMainTemp WHERE state = -1 ORDER BY appl_num"), c.marked)
            << c.name;
        // The edited record keeps its edit under the mark.
        EXPECT_EQ(stored("title", "KR-1"), (Row{"edited before"})) << c.name;
    }
    EmptyWorkingCopy();
    markRecordDeleted(s, "KR-2");
    EXPECT_EQ(workingCopy("SELECT appl_num FROM ApplMainTemp WHERE state = -1"), (Rows{{"KR-2"}}));
}

// Another tool, a process of its own, makes two of the subject's records
// trade row numbers, after the order list was filled or before: each grid
// row still shows the record of its number (an edit made after the move
// included), a record's edit taken before the move never reaches the record
// that took its row number, and deleting everything shown marks the numbers
// shown, never a record the view hides that took a shown one's row number.
TEST_F(WriteCellTest, RecordsThatTradedRowNumbersKeepTheirGridRows) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        bool filledBefore;           // the list filled before the move, else after
        const char* editedBefore;    // the title written into KR-4 before the move, if any
        const char* editedAfter;     // the title written into KR-4 after the move, if any
        std::vector<const char*> titles;  // of KR-1, KR-2, KR-4 as the grid shows them (nullptr: not looked at)
    } cases[] = {
        {"a shown record and a hidden one", "KR-2", "KR-3", true, nullptr, nullptr, {"반도체 메모리", "전극", "it's"}},
        {"two shown records, one edited after", "KR-2", "KR-4", true, nullptr, "edited",
         {"반도체 메모리", "전극", "edited"}},
        // The record edited before shows without its edit (which its save
        // still writes, by number): the copy holds it under its old rowid.
        {"one edited before, the list filled after", "KR-2", "KR-4", false, "edited", nullptr,
         {"반도체 메모리", "전극", nullptr}},
    };
    const auto moved = [&](const Case& c) {
        EmptyWorkingCopy();
        if (c.editedBefore) writeCell(s, 17, "KR-4", c.editedBefore);
        if (c.filledBefore) {
            ASSERT_EQ(fillOrderList(s, View::Filtered, 1, kAscending), 3) << c.name;
        }
        // The two trade rowids, each time anew from where the last time
        // left them.
        ASSERT_EQ(velt::testsupport::runOtherTool(
                      dbPath(), home().home(),
                      "s = " + std::to_string(s) + "\n" +
                          "a, b = [db.execute('SELECT rowid FROM ApplMain WHERE subject_id = ? AND appl_num = ?', "
                          "(s, n)).fetchone()[0] for n in ('" + c.first + "', '" + c.second + "')]\n"
                          "db.execute('BEGIN')\n"
                          "db.execute('UPDATE ApplMain SET rowid = -99 WHERE rowid = ?', (a,))\n"
                          "db.execute('UPDATE ApplMain SET rowid = ? WHERE rowid = ?', (a, b))\n"
                          "db.execute('UPDATE ApplMain SET rowid = ? WHERE rowid = -99', (b,))\n"
                          "db.execute('COMMIT')"),
                  0)
            << c.name;
        if (!c.filledBefore) {
            ASSERT_EQ(fillOrderList(s, View::Filtered, 1, kAscending), 3) << c.name;
        }
        if (c.editedAfter) writeCell(s, 17, "KR-4", c.editedAfter);
    };
    for (const Case& c : cases) {
        // Everything shown deleted before the grid read a row (a row read
        // is found again by its number).
        moved(c);
        markShownDeleted(s);
        EXPECT_EQ(workingCopy("SELECT appl_num FROM ApplMainTemp WHERE state = -1 ORDER BY appl_num"),
                  (Rows{{"KR-1"}, {"KR-2"}, {"KR-4"}}))
            << c.name;

        moved(c);
        NavigatorRows grid;
        grid.reset(s, 3);
        for (int row = 1; row <= 3; ++row) {
            const char* number = row == 1 ? "KR-1" : row == 2 ? "KR-2" : "KR-4";
            EXPECT_EQ(grid.text(row, 1).trimmed().toStdString(), number) << c.name;
            if (const char* title = c.titles[static_cast<std::size_t>(row - 1)]) {
                EXPECT_EQ(grid.text(row, 17).trimmed().toStdString(), title) << c.name << ", " << number;
            }
        }
    }
}

TEST_F(WriteCellTest, AnEditUnitIsAllOrNothing) {
    {
        EditUnit unit;
        writeCell(s, 17, "KR-1", "kept");
        unit.commit();
    }
    {
        EditUnit unit;
        writeCell(s, 17, "KR-2", "undone");
        writeCell(s, 17, "KR-4", "undone");
    }
    EXPECT_EQ(workingCopy("SELECT appl_num, title FROM ApplMainTemp WHERE state = 1"), (Rows{{"KR-1", "kept"}}));
}

}  // namespace
}  // namespace velt::mgr::navigator::test
