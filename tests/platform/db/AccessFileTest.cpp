/*
 * Checks the reader that copies tables of an Access file into a private SQLite file. Opening a
 * file lists its tables, a copy request brings rows over, and the tests then query the copy
 * through an ordinary connection. The sample files are compared cell by cell with what the
 * separate tool mdb-export prints. Other tests feed in files that are damaged, encoded or of
 * another kind, or make the reading child process crash, hang or run out of memory, and expect a
 * clear error and no partial tables.
 */
#include "platform/db/AccessFile.h"

#include "TempFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to the spawned tools so that they run
// with the test's own environment.
extern char** environ;

using namespace velt::db;
using ::testing::HasSubstr;
using velt::db::test::readBytes;
using velt::db::test::TempFolder;
using velt::db::test::writeBytes;
namespace fs = std::filesystem;

namespace {

// The build supplies this folder. The samples may be absent, so tests that use them begin with the
// skip macro below.
const fs::path kFixtures = VELT_MDB_FIXTURES_DIR;
const fs::path kDateTest = kFixtures / "DateTestDatabase.mdb";  // Jet 4
const fs::path kNwind = kFixtures / "nwind.mdb";                // Jet 3, Western code page

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body; in a
// helper it would end only the helper.
#define SKIP_WITHOUT_SAMPLES()                                                \
    if (!fs::exists(kDateTest) || !fs::exists(kNwind))                        \
    GTEST_SKIP() << "the public Access sample files are not in " << kFixtures \
                 << " (the shared folder is not beside this checkout)"

// The samples include an older-format file with Western text, while the reader's default code page
// is Korean.
AccessOptions western() {
    AccessOptions options;
    options.jet3CodePage = "CP1252";
    return options;
}

// Runs a program with an argument vector; its standard output, or nothing
// when it cannot run or fails.
std::optional<std::string> run(const std::vector<std::string>& args) {
    int out[2];
    // The child writes into out[1] and this process reads from out[0].
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Makes the write end the child's standard output. The next action closes the read end there,
    // which the child has no use for.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which outlive the spawn call. The cast is there
    // because the interface takes char* without const.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's own write end is closed just above; while it stayed open, the loop below would
    // never see the end of the output.
    std::string text;
    char buf[65536];
    // All output is read before waiting for the child. A child with more output than the pipe
    // holds would otherwise block on writing while this process waits for it to end.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    // Checked only now so that both pipe ends are closed on this path too. No child exists in this
    // case, so there is nothing to wait for.
    if (rc != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

bool haveMdbExport() {
    // Worked out on the first call and kept, so the tool is started just once for this question.
    static const bool have = run({"mdb-export", "--version"}).has_value();
    return have;
}

#define SKIP_WITHOUT_MDB_EXPORT() \
    if (!haveMdbExport()) GTEST_SKIP() << "mdb-export (Debian package mdbtools) is not installed"

struct CsvCell {
    std::string text;
    // Tells a Null from a text that happens to read the same, since the mark for Null is printed
    // without quotes.
    bool quoted = false;
};
using CsvRow = std::vector<CsvCell>;

// mdb-export's CSV: quoted fields may hold commas, line breaks and doubled quotes.
std::vector<CsvRow> parseCsv(const std::string& csv) {
    std::vector<CsvRow> rows;
    CsvRow row;
    CsvCell cell;
    bool inQuotes = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        if (inQuotes) {
            // Inside quotes, two quote characters are one literal quote, so both are consumed
            // here. This test has to come before the one for a closing quote.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                cell.text += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                cell.text += c;
            }
        } else if (c == '"') {
            // Opening quotes are not part of the text. Until the closing one, commas and line
            // breaks are ordinary characters.
            inQuotes = true;
            cell.quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            // Resets the quoted flag as well as the text, so that it does not carry over to the
            // next cell.
            cell = {};
        } else if (c == '\n') {
            row.push_back(std::move(cell));
            cell = {};
            rows.push_back(std::move(row));
            row.clear();
        } else {
            cell.text += c;
        }
    }
    // A row is added when its line break is read; text after the last line break is not returned.
    return rows;
}

constexpr const char* kNullMark = "<NULL>";

// What mdb-export shows of a table, without the header row: binary as hex,
// dates in full, Null as an unquoted mark.
std::vector<CsvRow> mdbExport(const fs::path& file, const std::string& table) {
    auto out = run({"mdb-export", "-H", "-b", "hex", "-0", kNullMark, "-D", "%Y-%m-%d %H:%M:%S", "-T",
                    "%Y-%m-%d %H:%M:%S", file.string(), table});
    // The failure is recorded but the function goes on, returning no rows, so the caller's
    // comparison of row counts still has something to work with.
    if (!out) ADD_FAILURE() << "mdb-export failed on " << table;
    return out ? parseCsv(*out) : std::vector<CsvRow>{};
}

struct CopiedCell {
    std::string type;  // typeof() in the copy
    Variant value;     // BLOBs as hex
};

// Fetches each column as a pair, first its SQLite storage type and then its value. The type has to
// be asked for separately because a declared column type does not bind what SQLite actually
// stores.
std::vector<std::vector<CopiedCell>> copiedRows(Connection& conn, const AccessTable& table) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        std::string q = "\"" + table.columns[i].name + "\"";
        bool binary = table.columns[i].sqliteType == "BLOB";
        // BLOBs are turned into hex in the query so that they can be compared as text with the
        // tool's hex output. hex() of a Null is an empty text, and only the type beside it shows
        // that it was Null.
        sql += (i ? ", " : "") + std::string("typeof(") + q + "), " + (binary ? "hex(" + q + ")" : q);
    }
    // The comparison goes row by row, so the rows must come back in the order in which they were
    // copied.
    sql += " FROM \"" + table.name + "\" ORDER BY rowid";
    std::vector<std::vector<CopiedCell>> rows;
    for (Recordset rs(conn, sql); !rs.eof(); rs.moveNext()) {
        std::vector<CopiedCell> row;
        // Steps over the pairs: the even field is the type, the odd one after it the value.
        for (int i = 0; i < rs.fieldCount(); i += 2) row.push_back({rs[i].asText(), rs[i + 1]});
        rows.push_back(std::move(row));
    }
    return rows;
}

bool closeTo(double a, double b, double relative) {
    // The tolerance is relative from 1 upwards and absolute below. With 1e-12, a value of 200 may
    // differ by 2e-10, and a value of 0.01 by 1e-12.
    return std::fabs(a - b) <= relative * std::max(1.0, std::fabs(b));
}

// One copied cell against mdb-export's showing of it.
void expectCell(const AccessColumn& col, const CopiedCell& ours, const CsvCell& theirs, const std::string& where) {
    SCOPED_TRACE(where + " column " + col.name + " (" + accessTypeName(col.type) + ")");
    if (!theirs.quoted && theirs.text == kNullMark) {
        // mdb-export shows a zero-length text like a Null.
        EXPECT_TRUE(ours.type == "null" || (ours.type == "text" && ours.value.asText().empty())) << ours.type;
        return;
    }
    // There is no default branch, so a type without a case here would pass uncompared.
    switch (col.type) {
        case AccessType::Boolean:
        case AccessType::Byte:
        case AccessType::Integer:
        case AccessType::Long:
            ASSERT_EQ(ours.type, "integer");
            EXPECT_EQ(ours.value.toString(), theirs.text);
            break;
        case AccessType::Currency:
        case AccessType::Double:
        case AccessType::Decimal:
            ASSERT_EQ(ours.type, "real");
            EXPECT_TRUE(closeTo(ours.value.asDouble(), std::stod(theirs.text), 1e-12))
                << ours.value.asDouble() << " vs " << theirs.text;
            break;
        // A single-precision number carries about seven decimal digits, so the tolerance is wider
        // than for the types above.
        case AccessType::Single:
            ASSERT_EQ(ours.type, "real");
            EXPECT_TRUE(closeTo(ours.value.asDouble(), std::stod(theirs.text), 1e-6))
                << ours.value.asDouble() << " vs " << theirs.text;
            break;
        case AccessType::DateTime: {
            ASSERT_EQ(ours.type, "text");
            // mdb-export 1.0 prints days before 1900 and far ahead as
            // "1900-01-00", and 1900-01-01 to 1900-02-28 a day off; those are
            // checked against known values instead.
            const std::string& date = ours.value.asText();
            // Year-first dates of equal width sort as text in date order, so a plain string
            // comparison finds the early ones.
            if (date < "1900-03-01" || theirs.text.substr(0, 10) == "1900-01-00") break;
            std::string expected = theirs.text;
            // The copy leaves out a time of midnight. The tool's "2021-12-02 00:00:00" is
            // therefore cut to its first ten characters, while a date with another time is
            // compared in full.
            if (expected.size() == 19 && expected.substr(10) == " 00:00:00") expected.resize(10);
            EXPECT_EQ(date, expected);
            break;
        }
        case AccessType::Text:
        case AccessType::Memo:
        case AccessType::ReplicationId:
            ASSERT_EQ(ours.type, "text");
            EXPECT_EQ(ours.value.asText(), theirs.text);
            break;
        case AccessType::Binary:
        case AccessType::OleObject:
            ASSERT_EQ(ours.type, "blob");
            EXPECT_EQ(ours.value.asText(), theirs.text);
            break;
        case AccessType::Unsupported:
            ADD_FAILURE() << "a column of an unknown type";
            break;
    }
}

// Every table of the file, copied, against mdb-export.
void expectCopyMatchesMdbExport(const fs::path& file, const AccessOptions& options) {
    AccessFile access(file, options);
    access.copyAllTables();
    // The copy is opened as its own database, so the checks see what was stored and not what the
    // reader remembers.
    Connection conn(access.copyPath(), OpenMode::ReadOnly);
    for (const AccessTable& table : access.tables()) {
        SCOPED_TRACE("table " + table.name);
        ASSERT_TRUE(access.isCopied(table.name));
        std::vector<CsvRow> expected = mdbExport(file, table.name);
        auto rows = copiedRows(conn, table);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same row number.
        ASSERT_EQ(rows.size(), expected.size());
        // The row count listed when the file was opened must agree with the rows that arrived.
        EXPECT_EQ(static_cast<std::int64_t>(rows.size()), table.rowCount);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(expected[r].size(), table.columns.size()) << "row " << r;
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                expectCell(table.columns[c], rows[r][c], expected[r][c], "row " + std::to_string(r));
        }
        // The copy's declared types are the mapped ones.
        std::string create = "CREATE TABLE \"" + table.name + "\" (";
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            create += (i ? ", \"" : "\"") + table.columns[i].name + "\" " + table.columns[i].sqliteType;
        // SQLite keeps the column list as it was written, so the statement rebuilt here must match
        // in quoting and spacing too.
        EXPECT_EQ(conn.scalar("SELECT sql FROM sqlite_schema WHERE name = ?", {table.name}), Variant(create + ")"));
    }
}

std::vector<std::string> tableNames(const AccessFile& access) {
    std::vector<std::string> names;
    for (const AccessTable& table : access.tables()) names.push_back(table.name);
    return names;
}

// Asks the copy itself for its tables, in name order, and not the AccessFile object, so a table
// left behind by a failed copy would show.
std::vector<std::string> copyTables(const fs::path& copy) {
    Connection conn(copy, OpenMode::ReadOnly);
    std::vector<std::string> names;
    for (Recordset rs(conn, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"); !rs.eof();
         rs.moveNext())
        names.push_back(rs[0].asText());
    return names;
}

// Only a DbError is turned into text; another exception leaves this function and fails the test.
// The fallback text contains none of the expected messages, so a missing error fails the caller's
// check.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DbError& e) {
        return e.what();
    }
    return "(no error)";
}

// Sets the reading child's hook for one test.
struct ChildHook {
    explicit ChildHook(std::function<void()> hook) { setAccessChildHook(std::move(hook)); }
    // Takes the hook away even when a failed assertion leaves the test early, so that the next
    // reader runs normally.
    ~ChildHook() { setAccessChildHook({}); }
};

// Points the system's temporary folder (TMPDIR) elsewhere for one test.
struct TemporaryFolderAt {
    explicit TemporaryFolderAt(const fs::path& folder) {
        // Copied before setenv runs, because changing the variable may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // Puts back the earlier state exactly: a variable that was not set is removed and not left
    // empty.
    ~TemporaryFolderAt() {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::optional<std::string> m_old;
};

std::uint64_t checksum(const fs::path& file) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    // unsigned char matters: as a signed char, a byte from 0x80 up would be sign-extended and
    // change the upper bits of h too.
    for (unsigned char c : readBytes(file)) h = (h ^ c) * 1099511628211ull;
    return h;
}

// RC4 combines the data with a key stream by XOR, so the same call both scrambles and restores.
// The stream starts afresh on each call, and the key must not be empty because its length is used
// as a divisor.
std::string rc4(const std::string& key, std::string data) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    // Shuffles the table under control of the key, repeating the key as often as needed to cover
    // 256 steps.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    for (std::size_t n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        data[n] = static_cast<char>(data[n] ^ s[(s[i] + s[j]) & 255]);
    }
    return data;
}

std::string le32(std::uint32_t v) {
    // Lowest byte first: 0x01020304 becomes the bytes 04 03 02 01. The result always has four
    // characters, zero bytes included.
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// The file as Access "encodes" it: a key in the (itself RC4-scrambled)
// header, and every page after the first scrambled with that key and its
// page number.
std::string encodeAsAccessDoes(std::string bytes, std::size_t page) {
    const std::size_t headerLength = page == 2048 ? 126 : 128;
    const std::string headerKey = le32(0x6b39dac7);
    // Applying rc4 to the stored header gives it in plain form, since the header is scrambled even
    // in a file that is not encoded.
    std::string header = rc4(headerKey, bytes.substr(0x18, headerLength));
    const std::uint32_t key = 0x2468ace1;
    // The offset is meant from the start of the file, while this string begins at 0x18, hence the
    // subtraction: the key goes to position 38 of the header. The header is then scrambled again
    // and put back.
    header.replace(0x3e - 0x18, 4, le32(key));
    bytes.replace(0x18, headerLength, rc4(headerKey, header));
    // Starts at the second page, as the first one was handled above. The page number is mixed into
    // the key, so equal pages do not look alike: page 1 uses key ^ 1, page 2 key ^ 2.
    for (std::size_t at = page; at < bytes.size(); at += page)
        bytes.replace(at, page, rc4(le32(key ^ static_cast<std::uint32_t>(at / page)), bytes.substr(at, page)));
    return bytes;
}

std::string jetHeader(unsigned char version, const char* engine = "Standard Jet DB") {
    std::string head("\x00\x01\x00\x00", 4);
    // Both engine names used here have exactly 15 characters. With the four bytes before and the
    // zero after, the version byte lands at offset 0x14 and the whole header is 21 bytes long.
    head += std::string(engine, 15) + '\0';
    head += static_cast<char>(version);
    return head;
}

}  // namespace

// --- telling a file's kind ---------------------------------------------------

struct KindCase {
    const char* name;
    std::string bytes;
    DatabaseFileKind kind;
};

TEST(DatabaseFileKind, IsToldByTheHeader) {
    // The borderline cases matter most. jet_signature_only stops just before the version byte, so
    // the kind cannot be told. text has the right words, but at the start of the file and not
    // after the first four bytes.
    const std::vector<KindCase> cases = {
        {"sqlite", std::string("SQLite format 3\0", 16) + std::string(84, '\0'), DatabaseFileKind::Sqlite},
        {"jet3", jetHeader(0) + std::string(100, '\0'), DatabaseFileKind::Jet3},
        {"jet4", jetHeader(1) + std::string(100, '\0'), DatabaseFileKind::Jet4},
        {"ace", jetHeader(2, "Standard ACE DB") + std::string(100, '\0'), DatabaseFileKind::Ace},
        {"jet_signature_only", jetHeader(1).substr(0, 0x14), DatabaseFileKind::Other},
        {"text", "Standard Jet DB, or anything else that is not a database", DatabaseFileKind::Other},
        {"sqlite_2", std::string("** This file contains an SQLite 2.1 database **"), DatabaseFileKind::Other},
        {"empty", "", DatabaseFileKind::Other},
    };
    TempFolder dir;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.name, c.bytes);
        EXPECT_EQ(databaseFileKind(dir / c.name), c.kind);
    }
    { Connection made(dir / "made.db"); }
    // The connection closes at the end of the block above, so this reads a finished file made by
    // the project's own code.
    EXPECT_EQ(databaseFileKind(dir / "made.db"), DatabaseFileKind::Sqlite);
    EXPECT_THAT(errorOf([&] { databaseFileKind(dir / "missing.mdb"); }), HasSubstr("missing.mdb"));
    EXPECT_THAT(errorOf([&] { databaseFileKind(dir.path()); }), HasSubstr("을(를) 읽을 수 없습니다."));
}

TEST(DatabaseFileKind, SampleFilesAreJet4AndJet3) {
    SKIP_WITHOUT_SAMPLES();
    EXPECT_EQ(databaseFileKind(kDateTest), DatabaseFileKind::Jet4);
    EXPECT_EQ(databaseFileKind(kNwind), DatabaseFileKind::Jet3);
}

// --- dates -------------------------------------------------------------------

struct DateCase {
    double day;
    const char* text;  // null: outside Jet's range
};

TEST(JetDate, DecodesTheDayNumber) {
    // Day 0 is 30 December 1899. The whole part counts days in either direction while the fraction
    // always counts forward within the day, so -1.25 is day -1 at 06:00, and 0.25 and -0.25 mean
    // the same moment. Times round to the second: 0.99998 of a day is 1.7 seconds short of
    // midnight and gives 23:59:58, but 0.9999999 is 0.009 seconds short and moves on to the next
    // day.
    const DateCase cases[] = {
        {0, "1899-12-30"},
        {1, "1899-12-31"},
        {2, "1900-01-01"},
        {60, "1900-02-28"},
        {61, "1900-03-01"},  // no 29 February 1900, unlike spreadsheets
        {44532, "2021-12-02"},
        {2958101, "9999-01-01"},
        {-728, "1898-01-01"},
        {-363, "1899-01-01"},
        {-463126, "0632-01-01"},
        {-657434, "0100-01-01"},
        {2958465, "9999-12-31"},
        {36526.5, "2000-01-01 12:00:00"},
        {36526 + 13.0 / 24 + 14.0 / 1440 + 15.0 / 86400, "2000-01-01 13:14:15"},
        {0.25, "1899-12-30 06:00:00"},
        {-0.25, "1899-12-30 06:00:00"},  // the time counts up also before day 0
        {-1.25, "1899-12-29 06:00:00"},
        {-657434.5, "0100-01-01 12:00:00"},
        {36526.9999999, "2000-01-02"},  // rounds to the next midnight
        {-1.9999999, "1899-12-30"},
        {2958465.99998, "9999-12-31 23:59:58"},
        {-657435, nullptr},
        {2958466, nullptr},
        {2958465.999999999, nullptr},  // rounds past the last day
        {1e300, nullptr},
        {std::nan(""), nullptr},
        {INFINITY, nullptr},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.day);
        std::optional<std::string> text = jetDateText(c.day);
        // A row without a text must be refused, and that includes values which leave the range
        // only through rounding.
        if (c.text) {
            EXPECT_EQ(text.value_or("(none)"), c.text);
        } else {
            EXPECT_FALSE(text.has_value()) << *text;
        }
    }
}

// --- files that are not readable Access files ---------------------------------

TEST(AccessFile, RefusesFilesOfAnotherKindWithAClearMessage) {
    TempFolder dir;
    // A failed open leaves no private folder behind.
    TempFolder tmp;
    // Declared after tmp, so it is undone first and the variable never names a folder already
    // removed.
    TemporaryFolderAt privateTemp(tmp.path());
    writeBytes(dir / "notes.mdb", "Standard Jet DB, or anything else that is not a database");
    { Connection made(dir / "velt21.db"); }
    writeBytes(dir / "new.accdb", jetHeader(2, "Standard ACE DB") + std::string(3 * 4096, '\0'));
    // 5021 bytes is not a multiple of the 2048-byte page, so the length check refuses the file.
    writeBytes(dir / "cut.mdb", jetHeader(0) + std::string(5000, '\0'));
    // The 21 header bytes are subtracted so that the file is exactly three pages long. It passes
    // the length check and fails only when the catalog is looked for.
    writeBytes(dir / "bare.mdb", jetHeader(1) + std::string(3 * 4096 - 21, '\0'));

    // The user reads a Korean sentence; the technical detail follows in parentheses.
    EXPECT_THAT(
        errorOf([&] { AccessFile f(dir / "notes.mdb"); }),
        HasSubstr("notes.mdb은(는) Access 데이터베이스 파일이 아닙니다. (the file is not an Access database file)"));
    EXPECT_THAT(errorOf([&] { AccessFile f(dir / "velt21.db"); }), HasSubstr("Access 데이터베이스 파일이 아닙니다."));
    EXPECT_THAT(errorOf([&] { AccessFile f(dir / "new.accdb"); }),
                HasSubstr("Access 2007 이후 형식(.accdb)이라 읽을 수 없습니다."));
    EXPECT_THAT(errorOf([&] { AccessFile f(dir / "missing.mdb"); }), HasSubstr("missing.mdb을(를) 열 수 없습니다."));
    EXPECT_THAT(errorOf([&] { AccessFile f(dir / "cut.mdb"); }),
                HasSubstr("Access 파일 " + (dir / "cut.mdb").string() +
                          "을(를) 읽을 수 없습니다. 파일이 손상되었거나 암호로 보호되어 있습니다. (the file is damaged "
                          "(its length is not a whole number of pages))"));
    // A header and nothing behind it: the reader finds no catalog.
    std::string bare = errorOf([&] { AccessFile f(dir / "bare.mdb"); });
    EXPECT_THAT(bare, HasSubstr("Access 파일 " + (dir / "bare.mdb").string() + "을(를) 읽을 수 없습니다. "));
    EXPECT_THAT(bare, HasSubstr("damaged"));
    // The temporary folder is empty after all these failures, including the one that got as far as
    // reading pages.
    EXPECT_EQ(tmp.files(), std::set<std::string>{});
}

TEST(AccessFile, RefusesAnUnknownCodePage) {
    TempFolder dir;
    // Exactly three pages long, so the length gives no cause for refusal and the code page is what
    // fails.
    writeBytes(dir / "old.mdb", jetHeader(0) + std::string(3 * 2048 - 21, '\0'));
    AccessOptions options;
    options.jet3CodePage = "CP-NONE";
    EXPECT_THAT(errorOf([&] { AccessFile f(dir / "old.mdb", options); }),
                HasSubstr("Access 97 파일의 코드 페이지 \"CP-NONE\"을(를) 알 수 없습니다."));
}

// --- the sample files -----------------------------------------------------------

TEST(AccessFile, ListsTheTablesAndColumnTypesOfAJet4File) {
    SKIP_WITHOUT_SAMPLES();
    AccessFile access(kDateTest);
    EXPECT_EQ(access.kind(), DatabaseFileKind::Jet4);
    ASSERT_EQ(tableNames(access), std::vector<std::string>{"DateTest"});
    const AccessTable& table = access.tables()[0];
    EXPECT_EQ(table.rowCount, 6);
    // textLength is set only for short text; the other types give 0, long text included. The
    // SQLite type of both text kinds carries the collation that makes comparisons ignore case.
    struct Expected {
        const char* name;
        AccessType type;
        int textLength;
        const char* sqliteType;
    };
    const Expected expected[] = {
        {"IDCol", AccessType::Long, 0, "INTEGER"},
        {"DateTimeCol", AccessType::DateTime, 0, "TEXT"},
        {"DateCol", AccessType::DateTime, 0, "TEXT"},
        {"TimeCol", AccessType::DateTime, 0, "TEXT"},
        {"LongTextCol", AccessType::Memo, 0, "TEXT COLLATE NOCASE"},
        {"ShortTextCol", AccessType::Text, 255, "TEXT COLLATE NOCASE"},
    };
    ASSERT_EQ(table.columns.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(table.columns[i].name, expected[i].name);
        EXPECT_EQ(table.columns[i].type, expected[i].type);
        EXPECT_EQ(table.columns[i].textLength, expected[i].textLength);
        EXPECT_EQ(table.columns[i].sqliteType, expected[i].sqliteType);
    }
}

TEST(AccessFile, CopiesAJet4FileAsMdbExportShowsItAndDecodesItsDates) {
    SKIP_WITHOUT_SAMPLES();
    {
        SKIP_WITHOUT_MDB_EXPORT();
        expectCopyMatchesMdbExport(kDateTest, {});
    }
    // The dates of the file, which mdb-export 1.0 prints as 1900-01-00 before 1900.
    AccessFile access(kDateTest);
    access.copyTables({"DateTest"});
    Connection conn(access.copyPath(), OpenMode::ReadOnly);
    std::vector<std::string> rows;
    for (Recordset rs(conn,
                      "SELECT IDCol, DateTimeCol, DateCol, TimeCol, LongTextCol, ShortTextCol FROM DateTest "
                      "ORDER BY rowid");
         !rs.eof(); rs.moveNext()) {
        std::string row;
        // Joins the fields with a bar so that a whole row can be compared as one string. Dates at
        // midnight appear without a time.
        for (int i = 0; i < rs.fieldCount(); ++i) row += (i ? "|" : "") + rs[i].toString();
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "1|2021-12-02|2021-12-02|2021-12-02|Hello|Hello",
                        "2|9999-01-01|9999-01-01|9999-01-01|Year 9999|Year 1999",
                        "3|1898-01-01|1899-01-01|1900-01-01|Pre-1900 years|Pre-1900 years",
                        "4|0632-01-01|0633-01-01|0634-01-01|Pre-1000 years|Pre-1000 years",
                        "5|2021-12-02|2021-12-02|2021-12-02|Escaped new line \\r\\n in field|Escaped new line "
                        "\\r\\n in field",
                        "6|2021-12-02|2021-12-02|2021-12-02|New line\r\nin field|No new line",
                    }));
}

TEST(AccessFile, CopiesEveryTableOfAJet3FileAsMdbExportShowsIt) {
    SKIP_WITHOUT_SAMPLES();
    AccessFile access(kNwind, western());
    EXPECT_EQ(access.kind(), DatabaseFileKind::Jet3);
    EXPECT_EQ(tableNames(access),
              (std::vector<std::string>{"Order Details", "Orders", "Products", "Shippers", "Categories", "Customers",
                                        "Employees", "Suppliers", "Umsätze"}));
    // If the listing tool runs, its order must match too. Its output has one name per line, which
    // the CSV parser reads as rows of one cell.
    if (auto listed = run({"mdb-tables", "-1", kNwind.string()})) {
        std::vector<std::string> theirs;
        for (const CsvRow& row : parseCsv(*listed)) theirs.push_back(row.at(0).text);
        EXPECT_EQ(tableNames(access), theirs);
    }
    // A column of every type the file has.
    struct Expected {
        const char* table;
        const char* column;
        AccessType type;
        int textLength;
    };
    const Expected expected[] = {
        {"Order Details", "OrderID", AccessType::Long, 0},     {"Order Details", "UnitPrice", AccessType::Currency, 0},
        {"Order Details", "Quantity", AccessType::Integer, 0}, {"Order Details", "Discount", AccessType::Single, 0},
        {"Orders", "OrderDate", AccessType::DateTime, 0},      {"Orders", "CustomerID", AccessType::Text, 5},
        {"Products", "Discontinued", AccessType::Boolean, 0},  {"Categories", "Description", AccessType::Memo, 0},
        {"Categories", "Picture", AccessType::OleObject, 0},   {"Umsätze", "ShipCountry", AccessType::Text, 15},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.table) + "." + e.column);
        const AccessTable* table = access.findTable(e.table);
        ASSERT_NE(table, nullptr);
        const AccessColumn* col = table->findColumn(e.column);
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->type, e.type);
        EXPECT_EQ(col->textLength, e.textLength);
    }

    // Placed after the checks above so that they run even where the tool is missing; only the
    // comparison below depends on it.
    SKIP_WITHOUT_MDB_EXPORT();
    expectCopyMatchesMdbExport(kNwind, western());
}

TEST(AccessFile, KeepsNullsAndReadsJet3TextInTheCodePageOfTheSetting) {
    SKIP_WITHOUT_SAMPLES();
    {
        AccessFile access(kNwind, western());
        access.copyTables({"Customers", "Umsätze"});
        Connection conn(access.copyPath(), OpenMode::ReadOnly);
        // typeof is asked for as well because it separates a stored Null from an empty text.
        Recordset rs(conn, "SELECT City, Region, typeof(Region) FROM Customers WHERE CustomerID = 'ANATR'");
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs[0], Variant("México D.F."));
        EXPECT_TRUE(rs[1].isNull());
        EXPECT_EQ(rs[2], Variant("null"));
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM \"Umsätze\" WHERE ShipAddress LIKE '%Bolívar%'"), Variant(14));
    }
    // The default is the Korean code page, in which these bytes are other
    // characters: the name and the texts come out differently.
    AccessFile korean(kNwind);
    EXPECT_EQ(korean.findTable("Umsätze"), nullptr);
    ASSERT_EQ(korean.tables().size(), 9u);
    // rfind with position 0 finds the text only at the very start, so this checks a prefix. The
    // plain letters read the same in both code pages; only the part after them changes.
    EXPECT_NE(korean.tables()[8].name.rfind("Ums", 0), std::string::npos);
    korean.copyTables({korean.tables()[8].name});
    Connection conn(korean.copyPath(), OpenMode::ReadOnly);
    // The rows are there, but their accented letters were read as other characters, so the pattern
    // that matched 14 rows above matches none.
    EXPECT_EQ(
        conn.scalar("SELECT count(*) FROM \"" + korean.tables()[8].name + "\" WHERE ShipAddress LIKE '%Bolívar%'"),
        Variant(0));
}

TEST(AccessFile, MatchesNamesWithoutRegardToCaseAndCopiesTablesOnDemand) {
    SKIP_WITHOUT_SAMPLES();
    AccessFile access(kNwind, western());
    // A lookup ignores case but returns the name as the file spells it. Blanks still count, as the
    // failed search for a column below shows.
    const AccessTable* details = access.findTable("ORDER details");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->name, "Order Details");
    ASSERT_NE(details->findColumn("unitprice"), nullptr);
    EXPECT_EQ(details->findColumn("unitprice")->name, "UnitPrice");
    EXPECT_EQ(details->findColumn("Unit Price"), nullptr);
    EXPECT_EQ(copyTables(access.copyPath()), std::vector<std::string>{}) << "nothing is copied before it is asked for";
    // A reader of the copy may be there from the start and stay open while
    // tables come in.
    Connection conn(access.copyPath(), OpenMode::ReadOnly);

    // An unknown name fails before anything is read.
    EXPECT_THAT(errorOf([&] { access.copyTables({"Shippers", "Invoices"}); }), HasSubstr("has no table \"Invoices\""));
    // Shippers exists and would have been copied, but the whole request is checked first, so one
    // wrong name leaves the copy untouched.
    EXPECT_EQ(copyTables(access.copyPath()), std::vector<std::string>{});

    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    // The first two names are the same table in different spelling and must count once.
    access.copyTables({"order details", "ORDER DETAILS", "shippers"},
                      [&](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); });
    EXPECT_EQ(copyTables(access.copyPath()), (std::vector<std::string>{"Order Details", "Shippers"}));
    ASSERT_FALSE(progress.empty());
    // The total is in rows: Shippers has 3, which leaves 2155 for Order Details. Counting the
    // repeated name again would give 4313.
    EXPECT_EQ(progress.back(), std::make_pair(std::int64_t{2158}, std::int64_t{2158}));
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_TRUE(access.isCopied("order DETAILS"));
    EXPECT_FALSE(access.isCopied("Orders"));

    // Tables copied already are not copied again.
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM \"order details\" WHERE unitprice > 100"), Variant(46));
    // Texts compare without regard to case, as in Jet.
    access.copyTables({"Customers"});
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM customers WHERE country = 'GERMANY'"), Variant(11));
    // Shippers is in the copy already. Copying it again would either fail or double its rows, and
    // the count of 3 below rules out both.
    access.copyTables({"Shippers", "Orders"});
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM orders"), Variant(830));
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM shippers"), Variant(3));
    EXPECT_EQ(copyTables(access.copyPath()),
              (std::vector<std::string>{"Customers", "Order Details", "Orders", "Shippers"}));
    // Brings in just the tables still missing, to reach the nine of the file.
    access.copyAllTables();
    EXPECT_EQ(copyTables(access.copyPath()).size(), 9u);
}

TEST(AccessFile, KeepsItsCopyPrivateAndRemovesIt) {
    SKIP_WITHOUT_SAMPLES();
    fs::path folder;
    {
        auto access = std::make_unique<AccessFile>(kDateTest);
        folder = access->copyPath().parent_path();
        // The private folder sits directly in the system's temporary folder, where other users can
        // see its name, so the modes checked below keep its content to the owner.
        EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
        access->copyAllTables();
        {
            Connection conn(access->copyPath(), OpenMode::MustExist);  // a writer: adds WAL files
            // Running a query makes SQLite open its side files, so the loop below checks their
            // modes as well.
            conn.scalar("SELECT count(*) FROM DateTest");
            struct stat st;
            ASSERT_EQ(::stat(folder.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            for (const auto& e : fs::directory_iterator(folder)) {
                ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
            }
        }
        // The copy moves with the object.
        AccessFile moved(std::move(*access));
        // Destroys the moved-from object while the new one is in use. It must no longer own the
        // folder, or the copy would vanish here.
        access.reset();
        EXPECT_TRUE(fs::exists(moved.copyPath()));
        EXPECT_EQ(moved.copyPath().parent_path(), folder);
        EXPECT_TRUE(moved.isCopied("DateTest"));
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(AccessFile, LeavesTheSourceFilesByteIdentical) {
    SKIP_WITHOUT_SAMPLES();
    TempFolder dir;
    for (const fs::path& sample : {kDateTest, kNwind}) {
        SCOPED_TRACE(sample.filename().string());
        const fs::path file = dir / sample.filename().string();
        fs::copy_file(sample, file);
        // Makes the file writable for its owner, so that an unwanted write would succeed and show
        // in the checksum instead of being refused.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        const std::uint64_t before = checksum(file);
        const auto modified = fs::last_write_time(file);
        {
            AccessFile access(file, western());
            access.copyAllTables();
        }
        EXPECT_EQ(checksum(file), before);
        EXPECT_EQ(checksum(file), checksum(sample));
        // Catches a write that puts the same bytes back, which the checksum cannot see.
        EXPECT_EQ(fs::last_write_time(file), modified);
    }
    EXPECT_EQ(dir.files(), (std::set<std::string>{"DateTestDatabase.mdb", "nwind.mdb"}))
        << "no lock file or other file beside the sources";
}

TEST(AccessFile, ReadsFilesEncodedByAccess) {
    SKIP_WITHOUT_SAMPLES();
    TempFolder dir;
    // The page size goes with the format: 4096 bytes for the first sample and 2048 for the second.
    // With the wrong one the page numbers mixed into the keys would not fit.
    for (const auto& [sample, page] : {std::pair{kDateTest, std::size_t{4096}}, std::pair{kNwind, std::size_t{2048}}}) {
        SCOPED_TRACE(sample.filename().string());
        const fs::path encoded = dir / sample.filename().string();
        writeBytes(encoded, encodeAsAccessDoes(readBytes(sample), page));
        // Makes sure the encoding changed something; otherwise the test would compare two plain
        // files.
        ASSERT_NE(readBytes(encoded), readBytes(sample));
        AccessFile plain(sample, western());
        AccessFile access(encoded, western());
        ASSERT_EQ(tableNames(access), tableNames(plain));
        plain.copyAllTables();
        access.copyAllTables();
        Connection a(plain.copyPath(), OpenMode::ReadOnly);
        Connection b(access.copyPath(), OpenMode::ReadOnly);
        for (const AccessTable& table : plain.tables()) {
            // Both copies are read with the same table description, so a difference can come only
            // from the stored data.
            auto expected = copiedRows(a, table);
            auto rows = copiedRows(b, table);
            ASSERT_EQ(rows.size(), expected.size()) << table.name;
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (std::size_t c = 0; c < rows[r].size(); ++c)
                    EXPECT_EQ(rows[r][c].value, expected[r][c].value) << table.name << " row " << r << " column " << c;
        }
    }
}

// --- damaged files ---------------------------------------------------------------

struct Damage {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. bytes is the
    // whole file, and the function returns the damaged version.
    std::string (*apply)(std::string bytes, std::size_t page);
    const char* message;
};

const Damage kDamages[] = {
    {"cut_inside_a_page", [](std::string b, std::size_t) { return b.substr(0, b.size() / 2 + 123); },
     "is not a whole number of pages"},
    {"cut_at_a_page", [](std::string b, std::size_t page) { return b.substr(0, b.size() / page / 2 * page); },
     "damaged"},
    {"zeroed_pages",
     [](std::string b, std::size_t page) {
         // Blanks every third page starting with the second. The first page stays whole, so the
         // file is still recognised and the damage is met while reading.
         for (std::size_t at = page; at + page <= b.size(); at += 3 * page) b.replace(at, page, page, '\0');
         return b;
     },
     "damaged"},
    {"garbage_header",
     [](std::string b, std::size_t page) {
         // The fixed seed gives the same garbage on each run. Starting at 0x15 leaves the
         // signature and version byte intact, so the file still passes as an Access file.
         std::mt19937 random(7);
         for (std::size_t i = 0x15; i < page; ++i) b[i] = static_cast<char>(random());
         return b;
     },
     "damaged"},
    {"garbage_signature",
     [](std::string b, std::size_t) {
         // Overwrites the signature alone, so the refusal must come from telling the file's kind
         // and not from reading pages.
         for (std::size_t i = 0; i < 16; ++i) b[i] = static_cast<char>(0xA5 ^ i);
         return b;
     },
     "is not an Access database file"},
    // What a file encrypted with a key we do not have looks like.
    {"encrypted_pages",
     [](std::string b, std::size_t page) {
         // Disturbs everything after the first page, so the header looks right while no page
         // behind it makes sense.
         std::mt19937 random(11);
         for (std::size_t i = page; i < b.size(); ++i) b[i] = static_cast<char>(b[i] ^ random());
         return b;
     },
     "damaged or encrypted"},
};

class DamagedAccessFile : public ::testing::TestWithParam<std::tuple<const char*, Damage>> {};

TEST_P(DamagedAccessFile, GivesAClearErrorAndNoRows) {
    SKIP_WITHOUT_SAMPLES();
    const auto& [sample, damage] = GetParam();
    const fs::path source = kFixtures / sample;
    // Taken from the undamaged file, because the damaged one may no longer tell its kind.
    const std::size_t page = databaseFileKind(source) == DatabaseFileKind::Jet3 ? 2048 : 4096;
    TempFolder dir;
    const fs::path file = dir / sample;
    writeBytes(file, damage.apply(readBytes(source), page));

    AccessOptions options = western();
    // Damage can also send the reader round in circles; this limit turns that into an error within
    // the test's patience.
    options.stallLimit = std::chrono::seconds(20);
    std::string error = "(no error)";
    // Some damage shows when the file is opened and some only when rows are read. Both places are
    // accepted, but in the second the copy must hold no table at all.
    try {
        AccessFile access(file, options);
        error = errorOf([&] { access.copyAllTables(); });
        EXPECT_EQ(copyTables(access.copyPath()), std::vector<std::string>{}) << "no table of a damaged file";
    } catch (const DbError& e) {
        error = e.what();
    }
    EXPECT_THAT(error, HasSubstr(file.string()));
    EXPECT_THAT(error, HasSubstr(damage.message));
}

// Each of the two samples meets each of the six damages, which makes twelve tests.
INSTANTIATE_TEST_SUITE_P(BothSamples, DamagedAccessFile,
                         ::testing::Combine(::testing::Values("DateTestDatabase.mdb", "nwind.mdb"),
                                            ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                             // The first four letters are enough to tell the samples apart, and
                             // cutting there drops the dot, which a test name may not contain.
                             return std::string(std::get<0>(info.param)).substr(0, 4) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(AccessFile, ACrashOrAStallOfTheReaderBecomesAnError) {
    SKIP_WITHOUT_SAMPLES();
    {
        // The hook runs in the reading child, so the abort ends that process and not the test.
        // Each hook lasts only for its own block.
        ChildHook crash([] { std::abort(); });
        EXPECT_THAT(errorOf([] { AccessFile f(kDateTest); }),
                    HasSubstr("파일이 손상되었거나 암호로 보호되어 있습니다. (the file is damaged or encrypted (the "
                              "reader stopped on signal 6 (SIGABRT)))"));
    }
    {
        // pause() sleeps until a signal arrives, so nothing but the stall limit can end this
        // reader. The short limit keeps the test quick.
        ChildHook hang([] { ::pause(); });
        AccessOptions options;
        options.stallLimit = std::chrono::milliseconds(200);
        EXPECT_THAT(errorOf([&] { AccessFile f(kDateTest, options); }),
                    HasSubstr("파일을 읽는 데 너무 오래 걸려 손상된 파일로 보았습니다. (the reader sent nothing for "
                              "200 ms, so the file is taken as damaged)"));
    }
    {
        // A damaged file can make libmdb ask for memory without end: the
        // reader may grow by a few hundred megabytes for a small file, and a
        // request beyond that fails the read at once. (Under the address
        // sanitizer its own allocator reports the failed request and ends
        // the reader.)
        ChildHook greedy([] {
            // 4 GiB, far above the limit named in the message. The cast matters: the shift would
            // overflow a plain int.
            void* block = std::malloc(std::size_t(4) << 30);
            if (!block) throw std::bad_alloc();
            std::free(block);
        });
        const std::string error = errorOf([] { AccessFile f(kDateTest); });
        EXPECT_THAT(error, HasSubstr("을(를) 읽을 수 없습니다."));
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_THAT(error, HasSubstr("파일의 크기에 비해 너무 많은 메모리가 필요하여 손상된 파일로 보았습니다. (the "
                                     "reader needed more than the 257 MiB allowed for a file of this size)"));
#endif
    }
#if !defined(__SANITIZE_ADDRESS__)
    {
        // libmdb allocates through GLib, which prints its failure (after an
        // empty line) and stops the process: the same refusal.
        ChildHook greedy([] { g_free(g_malloc(std::size_t(4) << 30)); });
        EXPECT_THAT(errorOf([] { AccessFile f(kDateTest); }),
                    HasSubstr("파일의 크기에 비해 너무 많은 메모리가 필요하여 손상된 파일로 보았습니다. (the reader "
                              "needed more than the 257 MiB allowed for a file of this size (libmdb: failed to "
                              "allocate 4294967296 bytes))"));
    }
#endif
    // A copy that fails keeps what earlier copies brought and adds nothing.
    AccessFile access(kNwind, western());
    // Copied before the crash below, so there is earlier work that the failure could spoil.
    access.copyTables({"Shippers"});
    {
        // The reader dies during a request for two tables. Neither may appear, not even one of
        // which some rows had already arrived.
        ChildHook crash([] { ::raise(SIGSEGV); });
        EXPECT_THAT(errorOf([&] { access.copyTables({"Orders", "Products"}); }), HasSubstr("SIGSEGV"));
    }
    EXPECT_EQ(copyTables(access.copyPath()), std::vector<std::string>{"Shippers"});
    EXPECT_FALSE(access.isCopied("Orders"));
    // The same object works again once the hook is gone, so a failed copy does not use it up.
    access.copyTables({"Orders", "Products"});
    EXPECT_EQ(copyTables(access.copyPath()), (std::vector<std::string>{"Orders", "Products", "Shippers"}));
}
