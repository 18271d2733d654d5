// The record set that the frame opens for each analysis index.
#include "main/shell/CChartRecordset.h"
#include "main/shell/MainFrame.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Testing.h"
#include "shared/ChartCatalogue.h"
#include "support/MainTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The table and columns each index reads; empty table: no set.
struct Expected {
    std::string table;
    std::vector<std::string> columns;
};

// Gives the table and columns that an open is expected to read for an index. Inside, id takes off
// the 1 that its callers add, so index 16 asks the catalogue for the id of index 16, which is
// CHT017: table numbers run one ahead of the zero-based index.
Expected ExpectedFor(int index, bool mapA) {
    const std::vector<std::string> cell = {"row", "col", "val"};
    auto id = [](int n) { return velt::catalogue::chartIdOfIndex(n - 1); };
    switch (index) {
        case 8:
            return {"CHT009", {"Main", "Sub", "Num"}};
        case 16:
        case 17:
        case 18:
        case 19:
            // These four indexes have two tables apiece, told apart by a letter. With map type A,
            // index 16 reads CHT017A in the cell layout; otherwise it reads CHT017B with two
            // columns of its own.
            if (mapA) return {id(index + 1) + "A", cell};
            return {id(index + 1) + "B", {"Item", "YearB"}};
        case 27:
        case 28:
        case 37:
        case 39:
        case 40:
        case 41:
        case 42:
        case 43:
            // An empty table name is what the loop below tests for: the open must succeed and yet
            // leave no set and no connection.
            return {};
        case 36:
            return {"CHT037", {"YearB", "APNum", "AINum"}};
        case 38:
            return {"CHT039", {"An", "Bn", "Cn", "Dn"}};
        case 44:
            return {"CHT045", {"A", "B"}};
        case 45:
            return {"CHT046", {"A", "B", "C", "D"}};
        default:
            return {id(index + 1), cell};
    }
}

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        orbinal::test::EnsureQApplication();
        orbinal::test::CreateChartFixture(m_home.file("charts.db"));
        // The frame looks its database up under the name velt2, so the name has to be registered
        // before a test opens a record set. The last test takes it away to make an open fail.
        velt::db::registerDataSource("velt2", m_home.file("charts.db"));
    }
    orbinal::test::TempVeltHome m_home;
    velt::forms::testing::Script m_script;
};

TEST_F(RecordsetTest, EveryIndexReadsItsOwnTableInItsLayout) {
    CMainFrame frame;
    for (const char* sel : {"A", "B"}) {
        frame.m_strTableSel = QString::fromLatin1(sel);
        // Runs one step past both ends of 0 to 45: opening -1 or 46 still returns true and records
        // the index, but gives no set.
        for (int index = -1; index <= 46; ++index) {
            SCOPED_TRACE("index " + std::to_string(index) + ", map type " + sel);
            const Expected expected = ExpectedFor(index, std::string(sel) == "A");
            ASSERT_TRUE(frame.OpenChartRecordset(index));
            EXPECT_EQ(frame.m_nOpenChartIndex, index);
            CChartRecordset* set = frame.GetOpenChartSet();
            // The range checks are needed beside the empty name because the default branch of
            // ExpectedFor builds a table name for -1 and 46 as well.
            if (expected.table.empty() || index < 0 || index > 45) {
                EXPECT_EQ(set, nullptr);
                EXPECT_EQ(frame.m_database, nullptr) << "no connection for an index without a set";
                frame.CloseChartRecordsets();
                continue;
            }
            ASSERT_NE(set, nullptr);
            EXPECT_NE(frame.m_database, nullptr);
            EXPECT_EQ(set->GetTableName().toStdString(), expected.table);
            EXPECT_EQ(set->GetDefaultSQL().toStdString(), "[" + expected.table + "]");
            std::vector<std::string> columns;
            for (const QString& c : set->GetColumnNames()) columns.push_back(c.toStdString());
            EXPECT_EQ(columns, expected.columns);
            // Every row of the table, in written order; each names its table.
            int rows = 0;
            for (set->Requery(); !set->IsEOF(); set->MoveNext()) {
                ++rows;
                // At least one field of the row has to start with the table's name and a blank.
                // The blank matters: without it a value of CHT017A would also pass for a table
                // named CHT017.
                bool named = false;
                for (int i = 0; i < set->GetFieldCount(); ++i)
                    named = named || set->GetFieldText(i).startsWith(QString::fromStdString(expected.table + " "));
                EXPECT_TRUE(named) << "row " << rows;
            }
            EXPECT_EQ(rows, 2);
            frame.CloseChartRecordsets();
            EXPECT_EQ(frame.GetOpenChartSet(), nullptr);
            EXPECT_EQ(frame.m_database, nullptr);
        }
    }
    EXPECT_TRUE(m_script.messages().empty());
}

// The set classes of these two indexes carry each other's numbers: index 8 opens a CCHT010Set that
// reads CHT009, and index 9 a CCHT009Set that reads CHT010. Pairing class and table by number
// would break both.
TEST_F(RecordsetTest, CrossedClassNamesOfIndexes8And9ReadTheirOwnTables) {
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenChartRecordset(8));
    auto* detail = frame.ChartSet<CCHT010Set>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->m_main, QStringLiteral("CHT009 main"));
    EXPECT_EQ(detail->m_sub, QStringLiteral("CHT009 sub"));
    EXPECT_EQ(detail->m_num, 9);
    // The first record is current as soon as the open returns, so one MoveNext reaches the second
    // row, where the number is 10.
    detail->MoveNext();
    EXPECT_EQ(detail->m_num, 10);
    frame.CloseChartRecordsets();

    ASSERT_TRUE(frame.OpenChartRecordset(9));
    auto* counts = frame.ChartSet<CCHT009Set>();
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->m_row, 0);
    EXPECT_EQ(counts->m_col, 1);
    EXPECT_EQ(counts->m_val, QStringLiteral("CHT010 r0 c1"));
    frame.CloseChartRecordsets();
}

TEST_F(RecordsetTest, EntryMapsOpenTheASetOnlyForExactlyA) {
    CMainFrame frame;
    struct Case {
        const char* sel;
        bool a;
    } cases[] = {{"A", true}, {"B", false}, {"a", false}, {"반도체(3/5)", false}, {"", false}};
    // The choice is an exact match: a lower-case a, the empty string and a Korean text lead to the
    // B table just as B itself does.
    for (const Case& c : cases) {
        frame.m_strTableSel = QString::fromUtf8(c.sel);
        ASSERT_TRUE(frame.OpenChartRecordset(16));
        if (c.a) {
            auto* set = frame.ChartSet<CCHT017Set>();
            ASSERT_NE(set, nullptr) << c.sel;
            EXPECT_EQ(set->m_val, QStringLiteral("CHT017A r0 c1"));
        } else {
            auto* set = frame.ChartSet<CCHT017BSet>();
            ASSERT_NE(set, nullptr) << c.sel;
            EXPECT_EQ(set->m_item, QStringLiteral("CHT017B item"));
            EXPECT_EQ(set->m_yearb, QStringLiteral("1998"));
        }
        frame.CloseChartRecordsets();
    }
}

TEST_F(RecordsetTest, TextsHoldAtMost255CharactersAndNullReadsEmpty) {
    {
        velt::db::Connection db(m_home.file("charts.db"));
        db.execute("DELETE FROM CHT045");
        // The bound text is 900 bytes whose first three are replaced by one Hangul syllable, which
        // makes 898 characters. Cut at 255 characters it starts with 가x; a cut at 255 bytes would
        // leave 253 characters, and the size check tells the two apart.
        db.execute("INSERT INTO CHT045 VALUES (?, NULL)", {std::string(300 * 3, 'x').replace(0, 3, "가")});
    }
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenChartRecordset(44));
    auto* set = frame.ChartSet<CCHT045Set>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_a.size(), 255);
    EXPECT_TRUE(set->m_a.startsWith(QStringLiteral("가x")));
    EXPECT_EQ(set->m_b, QString());
    frame.CloseChartRecordsets();
}

TEST_F(RecordsetTest, AFailedOpenShowsTheDatabaseTextAndLeavesNothingOpen) {
    {
        velt::db::Connection db(m_home.file("charts.db"));
        db.execute("DROP TABLE CHT013");
    }
    CMainFrame frame;
    EXPECT_FALSE(frame.OpenChartRecordset(12));
    EXPECT_EQ(frame.GetOpenChartSet(), nullptr);
    EXPECT_EQ(frame.m_database, nullptr);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find("CHT013"), std::string::npos) << m_script.messages()[0].prompt;
    // The next request works on a fresh connection.
    EXPECT_TRUE(frame.OpenChartRecordset(13));
    EXPECT_NE(frame.ChartSet<CCHT014Set>(), nullptr);
    frame.CloseChartRecordsets();

    // Without the registered name there is nothing to connect to, so this open fails although
    // table CHT001 still exists, and it adds the second message.
    velt::db::removeDataSource("velt2");
    EXPECT_FALSE(frame.OpenChartRecordset(0));
    EXPECT_EQ(m_script.messages().size(), 2u);
    EXPECT_EQ(frame.m_database, nullptr);
}

}  // namespace
