// The ad-hoc query helper over the data source "velt2": rows as texts, the
// column cache, failures, and columns read by name.
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Testing.h"
#include "platform/text/Cp949Width.h"
#include "shared/COdbcQuery.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each test starts from a fresh database of three rows. Row 1 holds blanks, a NULL and a fraction,
// while rows 2 and 3 hold texts wider than the value buffer.
class OdbcQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = m_home.file("q.db");
        velt::db::Connection db(file);
        db.execute("CREATE TABLE T (id INTEGER, a TEXT, b TEXT, n REAL)");
        db.execute("INSERT INTO T VALUES (1, '  lead and trail  ', NULL, 2.5)");
        // 10000 one-byte characters, more than the 8191 that a column read returns.
        db.execute("INSERT INTO T VALUES (2, ?, 'second', 7)", {std::string(10000, 'm')});
        // 5000 syllables are 10000 bytes wide in code page 949 but 15000 bytes in UTF-8, so a cut
        // by the wrong measure shows up. The C++ escapes put a real tab and line end into the SQL
        // text.
        db.execute("INSERT INTO T VALUES (3, ?, 'tab\t\n', NULL)", {Korean(5000)});
        // The name has to be registered before a test constructs its COdbcQuery, which is given
        // only this name and no path.
        velt::db::registerDataSource("velt2", file);
    }
    // n Korean characters: 2n bytes in code page 949.
    static std::string Korean(int n) {
        // The literal is three bytes in UTF-8, so the string's size() is 3n although its code page
        // width is 2n.
        std::string s;
        for (int i = 0; i < n; ++i) s += "가";
        return s;
    }

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;
};

TEST_F(OdbcQueryTest, ReadsRowsAsTextsWithTheirTrailingBlanksRemoved) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_TRUE(q.IsConnected());
    ASSERT_EQ(q.Execute("SELECT id, a, b, n FROM T WHERE id = ?", {1}), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumn(1), QStringLiteral("1"));
    // Only the trailing blanks go; the two leading ones are part of the value.
    EXPECT_EQ(q.GetColumn(2), QStringLiteral("  lead and trail"));
    // QString compares a null and an empty string as equal, so this does not tell the two apart.
    EXPECT_EQ(q.GetColumn(3), QString()) << "NULL arrives as the empty text";
    EXPECT_EQ(q.GetColumn(4), QStringLiteral("2.5"));
    // The id matches one row, so the second Fetch reports the end of the result, and the check
    // below shows that this raises no message.
    EXPECT_EQ(q.Fetch(), COdbcQuery::SQL_NO_DATA_FOUND);
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(OdbcQueryTest, LongValuesArriveCutToTheBufferOnACharacter) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    // The order matters: the first Fetch must give the ASCII row and the second the Korean one.
    ASSERT_EQ(q.Execute("SELECT a, b FROM T WHERE id >= 2 ORDER BY id"), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumn(1).toUtf8().size(), 8191) << "8191 ASCII characters";
    ASSERT_EQ(q.Fetch(), 0);
    // A Hangul syllable counts two bytes as code page 949 holds it: 8191 would
    // end inside the 4096th, so 4095 whole ones arrive.
    EXPECT_EQ(q.GetColumn(1).toStdString(), Korean(4095));
    EXPECT_EQ(q.GetColumn(2), QStringLiteral("tab")) << "tabs and line ends are white space too";
}

// ColumnText is static and works on plain bytes, so this test needs neither the fixture nor a
// database.
TEST(OdbcColumnText, IsTheBuffersCutTrimmedForEveryKindOfBytes) {
    // The text a value arrives as: cut to the buffer by code page 949's
    // width on a whole character (a bad byte two wide), trailing white space
    // removed, bad bytes read as replacement characters. Bad bytes may make a
    // value of fewer bytes than the buffer wider than it.
    const auto repeat = [](const std::string& piece, std::size_t times) {
        std::string s;
        for (std::size_t i = 0; i < times; ++i) s += piece;
        return s;
    };
    // Byte count and width differ on purpose. 2731 syllables take 8193 bytes but are 5462 wide and
    // stay whole; 8190 x's and a syllable are 8192 wide and lose the syllable; 2700 surrogate
    // forms take only 8100 bytes but are 16200 wide and are cut. The explicit length 7 keeps the
    // embedded NUL and what follows it. The literal after "\xFF" is split because the hex escape
    // would otherwise take in the letter a.
    const std::vector<std::string> values = {
        "",
        "  lead and trail \t\r\n",
        std::string("ab\0cd  ", 7),
        repeat("가", 2730) + "a",                   // 8191 bytes, 5461 wide
        repeat("가", 2731),                         // 8193 bytes
        repeat("x", 8190) + "가",                   // 8193 bytes, the syllable left out
        "\xFF" "a \xC3",                           // bad bytes at the start and the end
        repeat("\xED\xA0\x80", 2700),              // surrogates' forms: 8100 bytes, 16200 wide
        repeat("\xC0\x80", 4000),                  // overlong forms
        repeat("\xF4\x90\x80\x80", 2000),          // beyond U+10FFFF
        repeat("\x80", 5000),                       // continuation bytes alone
        repeat("\xEF\xBF\xBD", 2000) + "  ",        // replacement characters of its own
        repeat("가", 4000) + "\xFF",                // a bad byte after the cut
        repeat("a", 8000) + "\xFF " + repeat(" ", 100),
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value.substr(0, 12) + " (" + std::to_string(value.size()) + " bytes)");
        // A value ends at its first NUL: "ab\0cd  " becomes "ab". Without a NUL, find returns
        // npos, the largest size_t, and min picks the full size.
        std::string_view expected(value.data(), std::min(value.size(), value.find('\0')));
        // The cut comes before the trimming, because it can leave blanks at the new end that must
        // go as well.
        expected = velt::text::cutToCp949Width(expected, COdbcQuery::kValueBufferBytes - 1);
        // The cast is needed because isspace is undefined for negative values, which bytes from
        // 0x80 up are where char is signed.
        while (!expected.empty() && std::isspace(static_cast<unsigned char>(expected.back())))
            expected.remove_suffix(1);
        // The length is passed along because the view is not NUL-terminated at its new end.
        EXPECT_EQ(COdbcQuery::ColumnText(value), QString::fromUtf8(expected.data(), qsizetype(expected.size())));
    }
}

TEST_F(OdbcQueryTest, AValueIsReadOncePerRowAndAfreshAfterTheNextFetch) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_EQ(q.Execute("SELECT id, b FROM T ORDER BY id"), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumn(2), QString());
    // The result is a slot number from 0, handed out in the order of reading. Column 2 was read
    // first and has slot 0; column 1 follows below with slot 1. A NULL takes a slot too.
    EXPECT_EQ(q.FindColumnCache(2), 0);
    EXPECT_EQ(q.GetColumn(2), QString());
    EXPECT_EQ(q.GetColumn(1), QStringLiteral("1"));
    EXPECT_EQ(q.FindColumnCache(1), 1);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.FindColumnCache(2), -1) << "the fetch empties the cache";
    EXPECT_EQ(q.GetColumn(2), QStringLiteral("second"));
    // A second Execute runs on a fresh statement without the old cache.
    ASSERT_EQ(q.Execute("SELECT b FROM T WHERE id = ?", {3}), 0);
    EXPECT_EQ(q.FindColumnCache(1), -1);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumn(1), QStringLiteral("tab"));
}

TEST_F(OdbcQueryTest, RowsReadOneAtATimeArriveAsFetchGivesThem) {
    // Numbers, NULL, blanks, white space and over-long Korean text: each value
    // as Fetch and GetColumn give it, a fifth column past the end empty.
    const char* sql = "SELECT id, a, b, n FROM T ORDER BY id";
    std::vector<std::vector<QString>> fetched;
    // One object serves both ways of reading, so ExecuteRows also has to start properly after a
    // finished Fetch loop.
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_EQ(q.Execute(sql), 0);
    while (q.Fetch() == 0) fetched.push_back({q.GetColumn(1), q.GetColumn(2), q.GetColumn(3), q.GetColumn(4), {}});
    // Without this count, two empty lists would compare equal below and prove nothing.
    ASSERT_EQ(fetched.size(), 3u);
    std::vector<std::vector<QString>> streamed;
    // The statement gives four columns but five are asked for, which matches the empty fifth entry
    // added to each fetched row. The sink keeps a copy of the row and returns true to go on.
    ASSERT_EQ(q.ExecuteRows(sql, 5, [&](std::vector<QString>& row) {
        streamed.push_back(row);
        return true;
    }), 0);
    EXPECT_EQ(streamed, fetched);
    // The sink stops the read.
    int seen = 0;
    // The first row gives 1 < 2 and goes on, the second gives 2 < 2 and stops, so the third is not
    // delivered. Stopping early still returns 0, as it is no error.
    ASSERT_EQ(q.ExecuteRows(sql, 1, [&](std::vector<QString>&) { return ++seen < 2; }), 0);
    EXPECT_EQ(seen, 2);
    // Failures: a statement that cannot run, a missing data source; nothing shown.
    EXPECT_EQ(q.ExecuteRows("SELECT x FROM NoTable", 1, [](std::vector<QString>&) { return true; }),
              COdbcQuery::SQL_ERROR);
    EXPECT_TRUE(q.GetErrorText().contains(QStringLiteral("NoTable")));
    COdbcQuery missing(QStringLiteral("nosuch"), QStringLiteral("Admin"), QString());
    EXPECT_EQ(missing.ExecuteRows(sql, 1, [](std::vector<QString>&) { return true; }),
              COdbcQuery::SQL_INVALID_HANDLE);
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(OdbcQueryTest, AQueryWithoutRowsEndsAtOnceWithoutAMessage) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    // Execute succeeds even though nothing matches; that the result is empty shows only at the
    // first Fetch.
    ASSERT_EQ(q.Execute("SELECT a FROM T WHERE id = ?", {99}), 0);
    EXPECT_EQ(q.Fetch(), COdbcQuery::SQL_NO_DATA_FOUND);
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(OdbcQueryTest, AMissingDataSourceShowsNothingAndFailsEveryCall) {
    COdbcQuery q(QStringLiteral("nosuch"), QStringLiteral("Admin"), QString());
    EXPECT_FALSE(q.IsConnected());
    // The statement names no table, so only the missing connection can make it fail.
    EXPECT_EQ(q.Execute("SELECT 1"), COdbcQuery::SQL_INVALID_HANDLE);
    EXPECT_NE(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumn(1), QString());
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(OdbcQueryTest, FailuresReportTheDatabaseText) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    EXPECT_EQ(q.Execute("SELECT x FROM NoTable"), COdbcQuery::SQL_ERROR);
    EXPECT_TRUE(q.GetErrorText().contains(QStringLiteral("NoTable"))) << q.GetErrorText().toStdString();
    EXPECT_TRUE(m_script.messages().empty()) << "Execute shows nothing itself";
    // Fetching without a result is an error that Fetch shows, unless quiet.
    EXPECT_EQ(q.Fetch(), COdbcQuery::SQL_ERROR);
    EXPECT_EQ(m_script.messages().size(), 1u);
    // The flag silences the message but not the return code: Fetch still gives SQL_ERROR while the
    // count stays at one.
    q.m_bQuiet = true;
    EXPECT_EQ(q.Fetch(), COdbcQuery::SQL_ERROR);
    EXPECT_EQ(m_script.messages().size(), 1u);
}

TEST_F(OdbcQueryTest, StatementsWithoutRowsChangeTheDatabase) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    // Row 1 starts with NULL in b, so the text read back below can only come from this update.
    ASSERT_EQ(q.Execute("UPDATE T SET b = ? WHERE id = ?", {"renamed", 1}), 0);
    ASSERT_EQ(q.Execute("SELECT b FROM T WHERE id = ?", {1}), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumn(1), QStringLiteral("renamed"));
}

TEST_F(OdbcQueryTest, ValuesTravelAsParametersNotAsText) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    // Pasted into the statement, this value would make the condition true for all three rows and
    // the count 3. As a parameter it is one odd text that equals no b, so the count is 0.
    ASSERT_EQ(q.Execute("SELECT count(*) FROM T WHERE b = ?", {"x' OR '1'='1"}), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumn(1), QStringLiteral("0"));
}

TEST_F(OdbcQueryTest, TheErrorTextKeepsWhatFitsItsBuffer) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    // The name alone has 2007 characters, so any message quoting it in full exceeds the error
    // buffer.
    const std::string table = "Missing" + std::string(2000, 't');
    EXPECT_EQ(q.Execute(("SELECT x FROM " + table).c_str()), COdbcQuery::SQL_ERROR);
    const QByteArray text = q.GetErrorText().toUtf8();
    // 511 bytes with the terminating NUL: 510 bytes of text (all ASCII here).
    EXPECT_EQ(text.size(), COdbcQuery::kErrorBufferBytes - 1);
    // The start of the name survives, so the text is cut at its end and not at its front.
    EXPECT_TRUE(text.contains("Missingttt")) << text.toStdString();
}

// Both tables have the columns subject_id and job_desc, which lets the tests ask for a column by
// name alone or by name and table.
class OdbcQueryByNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = m_home.file("q.db");
        velt::db::Connection db(file);
        db.execute("CREATE TABLE ArcJobLog (job_id INTEGER, subject_id INTEGER, job_desc TEXT)");
        db.execute("CREATE TABLE ArcSubjectTree (subject_id INTEGER, subject_name TEXT, job_desc TEXT)");
        // Both jobs belong to subject 3; job 7 has a description and job 8 has NULL.
        db.execute("INSERT INTO ArcJobLog VALUES (7, 3, 'A(laser)'), (8, 3, NULL)");
        db.execute("INSERT INTO ArcSubjectTree VALUES (3, '레이저', 'tree text')");
        velt::db::registerDataSource("velt2", file);
    }

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;
};

TEST_F(OdbcQueryByNameTest, AColumnIsFoundByItsExactName) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_EQ(q.Execute("SELECT subject_id, job_desc FROM ArcJobLog WHERE job_id = ?", {7}), 0);
    ASSERT_EQ(q.Fetch(), 0);
    // Column numbers start at 1, so 0 is free to mean not found. An empty table name accepts a
    // column of any table.
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QString()), 2);
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QString()), QStringLiteral("A(laser)"));
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("subject_id"), QString()), QStringLiteral("3"));
    // Upper and lower case are distinct: the name in capitals is not found.
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("JOB_DESC"), QString()), 0);
    // An unknown name reads as empty, just like a NULL; only FindColumnByName tells them apart.
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("JOB_DESC"), QString()), QString());
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("no_such"), QString()), 0);
}

TEST_F(OdbcQueryByNameTest, ANullColumnReadsEmptyAlsoTheSecondTime) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_EQ(q.Execute("SELECT subject_id, job_desc FROM ArcJobLog WHERE job_id = ?", {8}), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QString()), QString());
    // The repeated read must not turn the remembered NULL into something else.
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QString()), QString());
}

TEST_F(OdbcQueryByNameTest, WithATableNameAColumnOfAnotherTableIsPassedOver) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    // The tree's job_desc is selected first, so a lookup that ignored the table would return the
    // wrong column for ArcJobLog. The lookups use the real table names, not the aliases a and b.
    ASSERT_EQ(q.Execute("SELECT b.job_desc, a.job_desc FROM ArcJobLog a, ArcSubjectTree b "
                        "WHERE a.job_id = 7 AND a.subject_id = b.subject_id"),
              0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QString()), 1) << "any table: the first";
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QStringLiteral("ArcJobLog")), 2);
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QStringLiteral("ArcJobLog")), QStringLiteral("A(laser)"));
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QStringLiteral("ArcSubjectTree")),
              QStringLiteral("tree text"));
    // The column name matches twice, but neither column comes from this table.
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QStringLiteral("Options")), 0);
}

TEST_F(OdbcQueryByNameTest, BeforeAnyStatementNothingIsFound) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    // The connection is open but no statement has run, so there are no columns to search.
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QString()), 0);
    COdbcQuery missing(QStringLiteral("nosuch"), QStringLiteral("Admin"), QString());
    EXPECT_EQ(missing.GetColumnByName(QStringLiteral("job_desc"), QString()), QString());
    EXPECT_TRUE(m_script.messages().empty());
}

}  // namespace
