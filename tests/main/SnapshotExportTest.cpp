// Chart snapshots, their list in the frame, and the workbook export.
#include "XlsxReadBack.h"
#include "main/shell/CChartSnapshot.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SnapshotWorkbook.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Testing.h"
#include "platform/text/Cp949Width.h"
#include "support/MainTestSupport.h"
#include "platform/win/FileFolders.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using orbinal::test::EnsureQApplication;

namespace {

// The check looks at characters, not at a value: after trimming, only digits and at most two dots
// may remain. So an empty text and "1.2.3" pass, while a sign, an exponent, a thousands separator
// or an inner blank fails. A true answer therefore does not mean that the text converts to a
// number; MatrixCellValue below draws a stricter line.
TEST(IsNumericText, DigitsAndUpToTwoDotsAfterTrimming) {
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {
        {"12.5", true}, {" 7 ", true},   {"1.2.3", true}, {"1.2.3.4", false}, {"-3", false},
        {"", true},     {"   ", true},   {"1e5", false},  {"1,000", false},   {"+1", false},
        {"007", true},  {"12 3", false}, {"\t9\n", true},
    };
    for (const Case& c : cases) EXPECT_EQ(orbinal::IsNumericText(QString::fromUtf8(c.text)), c.numeric) << c.text;
    EXPECT_TRUE(CMainFrame::IsNumericText(QStringLiteral("3")));
}

TEST(IsDbcsBoundary, TrueOnlyWhenNoCharacterIsCutInTwo) {
    // The byte version is fed UTF-8 here, in which a syllable takes three bytes. Stopping after
    // one or two of them is a cut character, stopping after all three is not; empty input counts
    // as whole.
    const QByteArray ga = QStringLiteral("가").toUtf8();  // three bytes
    EXPECT_TRUE(orbinal::IsDbcsBoundary(QByteArray()));
    EXPECT_TRUE(orbinal::IsDbcsBoundary("abc"));
    EXPECT_TRUE(orbinal::IsDbcsBoundary("ab" + ga));
    EXPECT_FALSE(orbinal::IsDbcsBoundary("ab" + ga.left(1)));
    EXPECT_FALSE(orbinal::IsDbcsBoundary("ab" + ga.left(2)));
    EXPECT_TRUE(CMainFrame::IsDbcsBoundary(QStringLiteral("국가분석")));
}

// Sheet names are limited to 31 bytes of code page 949: an ASCII character
// counts 1, a Hangul syllable 2.
TEST(MakeSheetName, CutsAt31Cp949BytesOnACharacterAndReplacesForbiddenCharacters) {
    // Gives the first n of 20 different syllables, so a cut at the wrong place shows in the text
    // and not only in its length. n must not exceed 20, since left() would then return fewer than
    // asked for.
    const auto hangul = [](int n) {
        static const QString syllables = QStringLiteral("가나다라마바사아자차카타파하거너더러머버");
        return syllables.left(n);
    };
    // Up to 31 bytes a title stays. A longer one keeps the whole characters that fit into 29 bytes
    // and gets "..". The sheet number is part of the title passed in and uses up bytes too: "10. "
    // takes 4, which leaves 25 for the text of a cut title. In the title as the views make it, the
    // text up to the syllable after the bracket fills 28 bytes; the next would make 30, so the cut
    // comes there. Each forbidden character becomes one underscore, so replacing does not change
    // the width.
    struct Case {
        const char* why;
        QString title;
        QString name;
    } cases[] = {
        {"31 ASCII stay", QString(31, u'a'), QString(31, u'a')},
        {"32 ASCII: 29 and ..", QString(32, u'a'), QString(29, u'a') + QStringLiteral("..")},
        {"15 Hangul and one ASCII (31) stay", hangul(15) + u'(', hangul(15) + u'('},
        {"11 Hangul (22) stay whole", hangul(11), hangul(11)},
        {"16 Hangul (32): 14 Hangul and ..", hangul(16), hangul(14) + QStringLiteral("..")},
        {"28 ASCII and two Hangul (32): the 29th byte would split a syllable", QString(28, u'x') + hangul(2),
         QString(28, u'x') + QStringLiteral("..")},
        {"27 ASCII and two Hangul (31) stay", QString(27, u'x') + hangul(2), QString(27, u'x') + hangul(2)},
        {"tenth sheet, 27-byte title: whole", QStringLiteral("10. ") + QString(27, u't'),
         QStringLiteral("10. ") + QString(27, u't')},
        {"tenth sheet, 28-byte title: cut", QStringLiteral("10. ") + QString(28, u't'),
         QStringLiteral("10. ") + QString(25, u't') + QStringLiteral("..")},
        {"tenth sheet, 14 Hangul (32): 12 Hangul and ..", QStringLiteral("10. ") + hangul(14),
         QStringLiteral("10. ") + hangul(12) + QStringLiteral("..")},
        {"a title as the views make it", QStringLiteral("국가별 출원인 점유율 분석(반도체 공정 장비)"),
         QStringLiteral("국가별 출원인 점유율 분석(반..")},
        {"forbidden characters", QStringLiteral("a/b:c?(d*e)[f]\\"), QStringLiteral("a_b_c_(d_e)_f__")},
    };
    for (const Case& c : cases) {
        const QString name = orbinal::MakeSheetName(c.title);
        EXPECT_EQ(name, c.name) << c.why;
        // Checks the limit itself apart from the expected text, so a wrong expectation in the
        // table cannot hide a name that is too long.
        EXPECT_LE(velt::text::cp949Width(name.toStdString()), 31u) << c.why;
    }
}

TEST(MatrixCellValue, OnlyCompleteDecimalNumbersBecomeNumbersAndEmptyCellsStayEmpty) {
    using V = orbinal::CellValue;
    // number counts only for the kind Number and written only for Text; in the other rows they are
    // fillers and are not compared.
    struct Case {
        const char* text;
        V::Kind kind;
        double number;
        const char* written;
    } cases[] = {
        {"12.5", V::Number, 12.5, ""},
        {" 7 ", V::Number, 7, ""},
        {"007", V::Number, 7, ""},
        {"12.", V::Number, 12, ""},
        {".5", V::Number, 0.5, ""},
        {"1.2.3", V::Text, 0, "1.2.3"},
        {"1.2.3.4", V::Text, 0, "1.2.3.4"},
        {"-3", V::Text, 0, "-3"},
        {".", V::Text, 0, "."},
        {"", V::Empty, 0, ""},
        {"   ", V::Empty, 0, ""},
        {"&nbsp", V::Empty, 0, ""},
        {"&nbsp;", V::Text, 0, " ;"},
        {"a&nbsp;b", V::Text, 0, "a ;b"},
        {"출원인", V::Text, 0, "출원인"},
    };
    // A number needs digits and at most one dot: "12." and ".5" convert, "." alone does not, and a
    // minus sign makes the cell a text. "&nbsp" without its semicolon is turned into a blank.
    // Alone it leaves an empty cell, but "&nbsp;" leaves a blank and the semicolon, and that text
    // keeps its leading blank.
    for (const Case& c : cases) {
        const V v = orbinal::MatrixCellValue(QString::fromUtf8(c.text));
        EXPECT_EQ(v.kind, c.kind) << c.text;
        if (c.kind == V::Number) {
            EXPECT_DOUBLE_EQ(v.number, c.number) << c.text;
        }
        if (c.kind == V::Text) {
            EXPECT_EQ(v.text.toStdString(), c.written) << c.text;
        }
    }
}

TEST(MakeTimestamp, TwoDigitsPerPartAndACounterWhenTheNameIsTaken) {
    orbinal::test::TempVeltHome home;
    const QString dir = QString::fromStdString(home.path().string());
    // The year is fixed because it is not part of the name. 2024 is a leap year, which makes the
    // 29 February of the table a valid date.
    auto at = [](int month, int day, int h, int m, int sec) {
        return QDateTime(QDate(2024, month, day), QTime(h, m, sec));
    };
    // The name is month, day, hour, minute and second, two digits each. Without the padding 1
    // November and 11 January at 1:02:03 would both read 111123; with it they are 1101010203 and
    // 0111010203.
    struct Case {
        const char* why;
        QDateTime when;
        const char* name;
    } cases[] = {
        {"1 Nov 1:02:03", at(11, 1, 1, 2, 3), "1101010203"},
        {"11 Jan 1:02:03 differs from 1 Nov", at(1, 11, 1, 2, 3), "0111010203"},
        {"3 May 14:05:09", at(5, 3, 14, 5, 9), "0503140509"},
        {"31 Dec 23:59:59", at(12, 31, 23, 59, 59), "1231235959"},
        {"midnight", at(2, 29, 0, 0, 0), "0229000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChartSnapshot::MakeTimestamp(dir, c.when), QString::fromUtf8(c.name)) << c.why;

    // Two views opened in the same second get two names.
    const QDateTime second = at(6, 7, 8, 9, 10);
    // No picture is written between these three calls, so a name is taken as soon as it has been
    // handed out. Asking twice for the same moment gives two different names, and a caller has to
    // keep the one it received.
    EXPECT_EQ(CChartSnapshot::MakeTimestamp(dir, second), QStringLiteral("0607080910"));
    EXPECT_EQ(CChartSnapshot::MakeTimestamp(dir, second), QStringLiteral("0607080910_2"));
    EXPECT_EQ(CChartSnapshot::MakeTimestamp(dir, second), QStringLiteral("0607080910_3"));
    // A picture already in the folder (left by another run) takes its name too.
    orbinal::test::WriteFile(home.file("0708091011.bmp"), "BM");
    EXPECT_EQ(CChartSnapshot::MakeTimestamp(dir, at(7, 8, 9, 10, 11)), QStringLiteral("0708091011_2"));
    // Another folder has names of its own.
    QTemporaryDir other;
    // The same moment was used up in the first folder but is free here, and no counter is added.
    EXPECT_EQ(CChartSnapshot::MakeTimestamp(other.path(), second), QStringLiteral("0607080910"));
    // Now, as views call it.
    EXPECT_EQ(CChartSnapshot::MakeTimestamp(dir).size(), 10);
}

// Gives each test a home of its own with a picture folder in it, and makes the two things an
// export reads: a snapshot with its cells and a picture on disk. Only the name ties them together:
// the picture of a snapshot is its timestamp with .bmp, looked up in the folder passed to the
// export. An empty timestamp means a snapshot without a picture.
class WorkbookExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQApplication();
        m_chartDir = m_home.path() / "Ch";
        // Saving an image does not create missing folders, so the folder has to exist before
        // WritePicture is called.
        fs::create_directories(m_chartDir);
    }

    // A matrix snapshot: caption row and two data rows.
    static std::unique_ptr<CChartSnapshot> Matrix(const QString& title, const QString& timestamp) {
        // The first two arguments are rows and columns. The loop below writes into m_ppCells
        // without resizing it, so they have to agree with the 3 x 3 table.
        auto s = std::make_unique<CChartSnapshot>(3, 3, 0, title, timestamp);
        // The cells cover the kinds an export tells apart: empty, plain number, number with blanks
        // around it, Hangul text, and three that look like numbers or blanks but are written as
        // text.
        const char* cells[3][3] = {{"", "1998", "1999"}, {"한국", "12.5", " 7 "}, {"1.2.3", "-3", "&nbsp;"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s->m_ppCells[size_t(r)][size_t(c)] = QString::fromUtf8(cells[r][c]);
        return s;
    }

    void WritePicture(const QString& timestamp, int w = 320, int h = 200, QColor color = Qt::blue) {
        // A format without transparency and a single fill colour: the colour can be compared
        // exactly when the picture is read back from the workbook.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        // A fatal assertion leaves only the function it stands in. When saving fails, this helper
        // returns and the calling test goes on with the failure recorded.
        ASSERT_TRUE(image.save(
            QDir(QString::fromStdString(m_chartDir.string())).filePath(timestamp + QStringLiteral(".bmp")), "BMP"));
    }

    std::string WorkbookPath(const char* name) const { return (m_home.path() / name).string(); }
    QString ChartDir() const { return QString::fromStdString(m_chartDir.string()); }

    orbinal::test::TempVeltHome m_home;
    fs::path m_chartDir;
};

// Drawing sizes in a workbook are in EMU, 914400 to the inch. At 96 pixels to the inch one pixel
// is 914400 / 96 = 9525.
constexpr long long kEmuPerPixel = 9525;

TEST_F(WorkbookExportTest, TwoSnapshotsGiveNumberedSheetsWithDataAndPictureInTheirPlaces) {
    auto first = Matrix(QStringLiteral("국가분석(랭)(반도체)"), QString());
    auto second = Matrix(QStringLiteral("출원인분석(시)(DB)"), QStringLiteral("5131429"));
    // A chart picture in the form's size.
    WritePicture(QStringLiteral("5131429"), 690, 386);
    QString error;
    // The third argument, true, puts the position in the list before each title: "1. " and "2. ".
    // The list layout test passes false and gets the bare title.
    ASSERT_TRUE(
        orbinal::WriteSnapshotWorkbook(WorkbookPath("two.xlsx"), {first.get(), second.get()}, true, ChartDir(), &error))
        << error.toStdString();

    std::string readError;
    auto sheets = velt::test::readWorkbook(WorkbookPath("two.xlsx"), &readError);
    ASSERT_EQ(sheets.size(), 2u) << readError;
    EXPECT_EQ(sheets[0].name, "1. 국가분석(랭)(반도체)");
    EXPECT_EQ(sheets[1].name, "2. 출원인분석(시)(DB)");

    // No picture: the cells start at A1.
    auto& a = sheets[0].cells;
    EXPECT_TRUE(sheets[0].pictures.empty());
    // Asked with count(), because [] on a map would insert the missing cell and make it look
    // present afterwards.
    EXPECT_EQ(a.count("A1"), 0u) << "an empty cell stays empty";
    ASSERT_TRUE(a.count("B1"));
    EXPECT_TRUE(a["B1"].isNumber);
    EXPECT_DOUBLE_EQ(a["B1"].number, 1998);
    EXPECT_TRUE(a["A2"].isString);
    EXPECT_EQ(a["A2"].text, "한국");
    EXPECT_DOUBLE_EQ(a["B2"].number, 12.5);
    // The blanks around " 7 " do not keep it from becoming a number, while "1.2.3" and "-3" in the
    // next row stay texts.
    EXPECT_TRUE(a["C2"].isNumber);
    EXPECT_DOUBLE_EQ(a["C2"].number, 7);
    EXPECT_TRUE(a["A3"].isString);
    EXPECT_EQ(a["A3"].text, "1.2.3");
    EXPECT_TRUE(a["B3"].isString);
    EXPECT_EQ(a["B3"].text, "-3");
    EXPECT_EQ(a["C3"].text, " ;");

    // Picture from A1 as high as rows 1 to 19, in its own proportions (380
    // pixels high, 679 wide: not squeezed into A1:G19), rows 20 and 21 empty,
    // the cells from A22.
    auto& b = sheets[1].cells;
    ASSERT_EQ(sheets[1].pictures.size(), 1u);
    const auto& p = sheets[1].pictures[0];
    EXPECT_EQ(p.fromCol, 0);
    EXPECT_EQ(p.fromRow, 0);
    // Anchored at one cell with a size of its own, so the widths of the columns do not stretch the
    // picture.
    EXPECT_TRUE(p.oneCell);
    // 380 pixels is the height given; the width follows from the picture's 690 x 386: 380 * 690 /
    // 386 is about 679.3. One pixel of tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(double(p.extCx) / kEmuPerPixel, 380.0 * 690 / 386, 1.0);
    // 19 rows of 20 pixels each.
    EXPECT_EQ(p.extCy, 19 * 20 * kEmuPerPixel);
    for (const auto& [ref, cell] : b) {
        // Dropping one character removes the column letter, which is enough because the data has
        // three columns, A to C. The loop runs before the [] lookups below, which could add cells
        // of their own.
        const int row = std::stoi(ref.substr(1));
        EXPECT_GE(row, 22) << ref;
    }
    EXPECT_DOUBLE_EQ(b["B22"].number, 1998);
    EXPECT_EQ(b["A23"].text, "한국");
    EXPECT_DOUBLE_EQ(b["B23"].number, 12.5);
}

// The written file opens in a spreadsheet program: its sheets, their names
// and their cell values read back in their places. Needs gnumeric's
// converter; skipped where it is not installed.
TEST_F(WorkbookExportTest, ASpreadsheetProgramOpensTheExportedWorkbook) {
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (converter.isEmpty()) GTEST_SKIP() << "no spreadsheet program (ssconvert) installed";
    auto first = Matrix(QStringLiteral("국가분석(랭)(반도체)"), QString());
    auto second = Matrix(QStringLiteral("출원인분석(시)(DB)"), QStringLiteral("5131429"));
    WritePicture(QStringLiteral("5131429"));
    QString error;
    ASSERT_TRUE(orbinal::WriteSnapshotWorkbook(WorkbookPath("open.xlsx"), {first.get(), second.get()}, true, ChartDir(),
                                               &error))
        << error.toStdString();

    // One CSV per sheet, named after the sheet; numbers come out in the
    // program's own notation (12.5, 7), texts as written.
    const QString out = QString::fromStdString((m_home.path() / "sheet-%s.csv").string());
    QProcess process;
    // Error output is joined to normal output, so the text shown for a failed exit code holds the
    // converter's own messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(converter, {QStringLiteral("-S"), QString::fromStdString(WorkbookPath("open.xlsx")), out});
    // -1 waits without a time limit. The call also returns false when the converter could not be
    // started.
    ASSERT_TRUE(process.waitForFinished(-1));
    ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    auto csv = [this](const std::string& sheet) {
        QFile file(QString::fromStdString((m_home.path() / ("sheet-" + sheet + ".csv")).string()));
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns nothing and
        // this lambda returns the rows.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << sheet;
        // The picture widens the sheet's used area: empty cells at a row's end
        // come out as trailing commas.
        QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Commas are removed after the split, not before. A blank sheet row arrives as a line of
        // commas, survives the split and only then becomes an empty string, so the list index
        // stays the sheet row minus one.
        for (QString& row : rows)
            while (row.endsWith(u',')) row.chop(1);
        return rows;
    };
    const QStringList a = csv("1. 국가분석(랭)(반도체)");
    ASSERT_EQ(a.size(), 3) << a.join(u'|').toStdString();
    EXPECT_EQ(a[0], QStringLiteral(",1998,1999"));
    EXPECT_EQ(a[1], QStringLiteral("한국,12.5,7"));
    // The third cell is a blank and a semicolon, which the converter puts in quotes.
    EXPECT_EQ(a[2], QStringLiteral("1.2.3,-3,\" ;\""));
    // Under the picture: rows 1 to 21 hold nothing, the data starts at row 22.
    const QStringList b = csv("2. 출원인분석(시)(DB)");
    // 21 blank rows and the 3 rows of the matrix.
    ASSERT_EQ(b.size(), 24) << b.join(u'|').toStdString();
    for (int r = 0; r < 21; ++r) EXPECT_TRUE(b[r].isEmpty()) << "row " << r + 1;
    EXPECT_EQ(b[21], QStringLiteral(",1998,1999"));
    EXPECT_EQ(b[22], QStringLiteral("한국,12.5,7"));
}

TEST_F(WorkbookExportTest, ListLayoutWritesLabelAndValuePerCellAsTexts) {
    // Widths in code-page-949 bytes: 2 per Hangul syllable, 1 per ASCII character.
    const QString k800 = QString(399, QChar(0xAC00)) + QStringLiteral("ab");  // 800
    const QString k801 = QString(400, QChar(0xAC00)) + QStringLiteral("a");   // 801
    const QString k802 = QString(401, QChar(0xAC00));                         // 802
    ASSERT_EQ(velt::text::cp949Width(k800.toStdString()), 800u);
    ASSERT_EQ(velt::text::cp949Width(k801.toStdString()), 801u);
    // Four rows including the caption row, two columns and two extra texts. The extra texts are
    // the labels written beside the values; the captions in row 0 do not reach the sheet.
    CChartSnapshot list(4, 2, 2, QStringLiteral("특허요지리스트(주제)"), QString());
    list.m_nKind = CChartSnapshot::kList;
    list.m_pExtra = {QStringLiteral("번호"), QStringLiteral("요지")};
    // Each cell of a data row becomes one sheet row, label in A and value in B. Data row r and
    // column c land in sheet row (r - 1) * 2 + c + 1, with r counted from 1 and c from 0: "KR-2"
    // at r = 2, c = 0 goes to B3, and the last text at r = 3, c = 1 to B6.
    list.m_ppCells = {{QStringLiteral("caption 0"), QStringLiteral("caption 1")},
                      {QStringLiteral("12"), k800},
                      {QStringLiteral("KR-2"), k801},
                      {QString(801, u'x'), k802}};
    QString error;
    ASSERT_TRUE(orbinal::WriteSnapshotWorkbook(WorkbookPath("list.xlsx"), {&list}, false, ChartDir(), &error))
        << error.toStdString();
    std::string readError;
    auto sheets = velt::test::readWorkbook(WorkbookPath("list.xlsx"), &readError);
    ASSERT_EQ(sheets.size(), 1u) << readError;
    EXPECT_EQ(sheets[0].name, "특허요지리스트(주제)");
    auto& c = sheets[0].cells;
    // Counted before the first [] lookup, which would add a cell if one were missing.
    EXPECT_EQ(c.size(), 12u);  // 3 data rows x 2 columns, label and value each; no caption row
    EXPECT_EQ(c["A1"].text, "번호");
    EXPECT_TRUE(c["B1"].isString) << "numbers are texts in a list";
    EXPECT_EQ(c["B1"].text, "12");
    EXPECT_EQ(c["A2"].text, "요지");
    EXPECT_EQ(c["B2"].text, k800.toStdString()) << "800 stay whole";
    EXPECT_EQ(c["A3"].text, "번호");
    EXPECT_EQ(c["B3"].text, "KR-2");
    // 801 are cut to 799, on a character: 399 Hangul (798), the next would split.
    EXPECT_EQ(c["B4"].text, QString(399, QChar(0xAC00)).toStdString());
    EXPECT_EQ(c["B5"].text, std::string(799, 'x')) << "801 ASCII: 799 kept";
    // 802 bytes follow the same rule as 801: 399 syllables make 798, and one more would pass 799.
    EXPECT_EQ(c["B6"].text, QString(399, QChar(0xAC00)).toStdString());
}

// Two chart views opened in the same second each name their picture with
// MakeTimestamp; the export shows each chart its own picture.
TEST_F(WorkbookExportTest, TwoViewsOpenedInTheSameSecondKeepTheirOwnPictures) {
    const QDateTime sameSecond(QDate(2024, 1, 11), QTime(1, 2, 3));
    // The order is that of two views opening: name, picture, then the next name for the same
    // second.
    const QString first = CChartSnapshot::MakeTimestamp(ChartDir(), sameSecond);
    // Both pictures have the same size, so only the colour tells which one a sheet received.
    WritePicture(first, 320, 200, Qt::red);
    const QString second = CChartSnapshot::MakeTimestamp(ChartDir(), sameSecond);
    WritePicture(second, 320, 200, Qt::green);
    ASSERT_NE(first, second);
    auto a = Matrix(QStringLiteral("국가분석(랭)(반도체)"), first);
    auto b = Matrix(QStringLiteral("출원인분석(시)(반도체)"), second);
    QString error;
    ASSERT_TRUE(orbinal::WriteSnapshotWorkbook(WorkbookPath("same.xlsx"), {a.get(), b.get()}, true, ChartDir(), &error))
        << error.toStdString();
    std::string readError;
    const auto sheets = velt::test::readWorkbook(WorkbookPath("same.xlsx"), &readError);
    ASSERT_EQ(sheets.size(), 2u) << readError;
    const QColor expected[] = {Qt::red, Qt::green};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(sheets[i].pictures.size(), 1u);
        // The picture is taken out of the workbook itself, by the entry the sheet refers to, so an
        // exchange of the two would show even though each sheet has exactly one.
        const std::string png = velt::test::readZipEntry(WorkbookPath("same.xlsx"), sheets[i].pictures[0].media);
        const QImage image = QImage::fromData(QByteArray::fromStdString(png));
        ASSERT_FALSE(image.isNull()) << sheets[i].pictures[0].media;
        EXPECT_EQ(image.pixelColor(10, 10), expected[i]) << sheets[i].name;
    }
}

// A picture that is gone (another program removed it, the disk lost it)
// costs only itself: the data is written where it always stands and the
// missing file is named.
TEST_F(WorkbookExportTest, AMissingPictureLeavesItsPlaceEmptyAndIsNamed) {
    // The snapshot without its file comes first, so the export has to carry on after the miss to
    // reach the second sheet.
    auto gone = Matrix(QStringLiteral("기술분석(랭)(x)"), QStringLiteral("99999"));
    auto kept = Matrix(QStringLiteral("국가분석(랭)(x)"), QStringLiteral("5131429"));
    WritePicture(QStringLiteral("5131429"));
    QString error;
    QStringList missing;
    ASSERT_TRUE(orbinal::WriteSnapshotWorkbook(WorkbookPath("missing.xlsx"), {gone.get(), kept.get()}, true,
                                               ChartDir(), &error, &missing))
        << error.toStdString();
    // The list holds full paths, folder included, and names only the picture that was not found.
    EXPECT_EQ(missing, QStringList{QDir(ChartDir()).filePath(QStringLiteral("99999.bmp"))});
    std::string readError;
    auto sheets = velt::test::readWorkbook(WorkbookPath("missing.xlsx"), &readError);
    ASSERT_EQ(sheets.size(), 2u) << readError;
    EXPECT_TRUE(sheets[0].pictures.empty());
    // Row 22 is where the data stands under a picture, so the layout depends on whether the
    // snapshot names a picture and not on whether the file was found.
    EXPECT_EQ(sheets[0].cells["B22"].text, "1998") << "the data stays under the picture's place";
    EXPECT_EQ(sheets[1].pictures.size(), 1u);
}

// The frame's list of snapshots.
class SnapshotListTest : public WorkbookExportTest {
protected:
    // Titles are t0, t1 and so on, so the order left after a removal can be read from them. The
    // address of m_owners[i] serves as the owner of snapshot i; n can be at most 5, the size of
    // that array.
    void Add(CMainFrame& frame, int n) {
        for (int i = 0; i < n; ++i) frame.AddSnapshot(Matrix(QStringLiteral("t%1").arg(i), QString()), &m_owners[i]);
    }
    // Joins the titles in list order with single blanks; an empty list gives an empty text.
    QString Titles(const CMainFrame& frame) {
        QString out;
        for (const auto& s : frame.m_arrSnapshots) out += s->m_strTitle + u' ';
        return out.trimmed();
    }
    // Only the addresses matter: five distinct owners to add, find and remove snapshots by.
    int m_owners[5] = {};
};

TEST_F(SnapshotListTest, AddingMakesTheNewSnapshotCurrent) {
    CMainFrame frame;
    Add(frame, 3);
    EXPECT_EQ(frame.m_nSnapshotCount, 3);
    // The current snapshot is an index from 0, so the third one added is 2.
    EXPECT_EQ(frame.m_nCurSnapshot, 2);
    EXPECT_EQ(frame.m_arrSnapshots.size(), 3u);
}

TEST_F(SnapshotListTest, RemovingTheCurrentSnapshot) {
    // The index stays where it is and thereby points at the next snapshot, unless the last one was
    // removed; then it moves to the one before. An empty list also has index 0, so the index alone
    // does not tell whether there is a current snapshot; the count does.
    struct Case {
        const char* why;
        int count;
        int current;
        int countAfter;
        int currentAfter;
        const char* titlesAfter;
    } cases[] = {
        {"empty list: nothing changes", 0, 0, 0, 0, ""},
        {"last of three: the one before becomes current", 3, 2, 2, 1, "t0 t1"},
        {"first of three: the next one takes its place", 3, 0, 2, 0, "t1 t2"},
        {"middle of three", 3, 1, 2, 1, "t0 t2"},
        {"the only one", 1, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CMainFrame frame;
        Add(frame, c.count);
        // Adding has made the last snapshot current, so the position under test is set afterwards.
        frame.m_nCurSnapshot = c.current;
        frame.RemoveCurrentSnapshot();
        EXPECT_EQ(frame.m_nSnapshotCount, c.countAfter) << c.why;
        // The count is a member beside the list itself, and both have to change together.
        EXPECT_EQ(int(frame.m_arrSnapshots.size()), c.countAfter) << c.why;
        EXPECT_EQ(frame.m_nCurSnapshot, c.currentAfter) << c.why;
        EXPECT_EQ(Titles(frame).toStdString(), c.titlesAfter) << c.why;
    }
}

TEST_F(SnapshotListTest, AClosingViewRemovesItsOwnSnapshotWhicheverIsCurrent) {
    CMainFrame frame;
    Add(frame, 3);
    frame.m_nCurSnapshot = 2;
    // The owner decides what goes, not the current index: index 2 is current, yet t0 is removed.
    frame.RemoveSnapshotOf(&m_owners[0]);
    EXPECT_EQ(Titles(frame), QStringLiteral("t1 t2"));
    EXPECT_EQ(frame.m_nSnapshotCount, 2);
    frame.RemoveSnapshotOf(&m_owners[4]);  // a view without a snapshot
    EXPECT_EQ(frame.m_nSnapshotCount, 2);
    // t2 has moved from index 2 to 1 through the removal. The search by owner finds it at its new
    // place, which an index remembered from before would miss.
    EXPECT_TRUE(frame.SelectSnapshotOf(&m_owners[2]));
    EXPECT_EQ(frame.m_nCurSnapshot, 1);
}

TEST_F(SnapshotListTest, ExportOfAllWithoutSnapshotsOnlyTellsTheUser) {
    CMainFrame frame;
    // Script and recorder have to exist before the export is called: the message boxes and the
    // requests to open a file are read from them afterwards.
    velt::forms::testing::Script script;
    orbinal::test::LaunchRecorder launches;
    frame.ExportAllToExcel();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].prompt, "기존차트가 존재하지 않습니다.");
    EXPECT_EQ(script.messages()[0].title, "Velt2");
    EXPECT_TRUE(launches.requests.empty());
}

TEST_F(SnapshotListTest, ExportOfAllWritesEverySnapshotAndOpensTheWorkbook) {
    CMainFrame frame;
    // The frame looks for pictures in this folder, so it has to be the one WritePicture uses.
    frame.m_strChartDir = ChartDir();
    WritePicture(QStringLiteral("1234"));
    frame.AddSnapshot(Matrix(QStringLiteral("국가분석(랭)(s)"), QString()), &m_owners[0]);
    frame.AddSnapshot(Matrix(QStringLiteral("출원인분석(시)(s)"), QStringLiteral("1234")), &m_owners[1]);
    velt::forms::testing::Script script;
    orbinal::test::LaunchRecorder launches;
    frame.ExportAllToExcel();
    EXPECT_TRUE(script.messages().empty());
    // Fatal, because the lines below read element 0.
    ASSERT_EQ(launches.requests.size(), 1u);
    ASSERT_EQ(launches.requests[0].kind, velt::win::LaunchRequest::Kind::Open);
    // The request carries a file URL; it is turned back into a local path before the workbook can
    // be read.
    const QString path = QUrl(QString::fromStdString(launches.requests[0].url)).toLocalFile();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    std::string error;
    auto sheets = velt::test::readWorkbook(path.toStdString(), &error);
    // Removed as soon as it has been read and before the checks, so a failing check does not leave
    // the workbook in the temporary folder.
    QFile::remove(path);
    ASSERT_EQ(sheets.size(), 2u) << error;
    EXPECT_EQ(sheets[0].name, "1. 국가분석(랭)(s)");
    EXPECT_EQ(sheets[1].name, "2. 출원인분석(시)(s)");
    EXPECT_TRUE(sheets[0].pictures.empty());
    EXPECT_EQ(sheets[1].pictures.size(), 1u);
    // The snapshots stay with the frame.
    EXPECT_EQ(frame.m_nSnapshotCount, 2);
}

TEST_F(SnapshotListTest, ExportOfOneWritesTheCurrentSnapshotUnderItsTitle) {
    CMainFrame frame;
    frame.m_strChartDir = ChartDir();
    Add(frame, 3);
    frame.m_nCurSnapshot = 1;
    velt::forms::testing::Script script;
    orbinal::test::LaunchRecorder launches;
    // The argument does not choose the snapshot: 5 lies beyond the three in the list, and the
    // current one, index 1, is written.
    frame.ExportToExcel(5);
    ASSERT_EQ(launches.requests.size(), 1u);
    const QString path = QUrl(QString::fromStdString(launches.requests[0].url)).toLocalFile();
    std::string error;
    auto sheets = velt::test::readWorkbook(path.toStdString(), &error);
    QFile::remove(path);
    ASSERT_EQ(sheets.size(), 1u) << error;
    // A single snapshot goes out under its bare title, without the "1. " that an export of all
    // puts before it.
    EXPECT_EQ(sheets[0].name, "t1");
}

TEST_F(SnapshotListTest, AWorkbookThatCannotBeCreatedIsToldInKorean) {
    CMainFrame frame;
    frame.m_strChartDir = ChartDir();
    Add(frame, 1);
    // Kept so that it can be restored after the loop. qgetenv gives a null array for a variable
    // that is not set, which differs from one that is set but empty.
    const QByteArray tmp = qgetenv("TMPDIR");
    struct Case {
        const char* why;
        fs::path folder;
    } cases[] = {
        {"a temporary folder that is a file", m_home.path() / "plain-file"},
        {"a temporary folder that does not exist", m_home.path() / "no-such-folder"},
    };
    // Turns the first case's folder into a plain file; the second case's path is left without
    // anything there.
    orbinal::test::WriteFile(cases[0].folder, "not a folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString folder = QString::fromStdString(c.folder.string());
        // Set anew before each export, which has to look the temporary folder up at that moment
        // for the message to name it.
        qputenv("TMPDIR", folder.toUtf8());
        // New for each case, so that exactly one message is expected each time.
        velt::forms::testing::Script script;
        orbinal::test::LaunchRecorder launches;
        frame.ExportAllToExcel();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(QString::fromStdString(script.messages()[0].prompt),
                  QStringLiteral("다음 폴더에 파일을 만들 수 없습니다.\n") + folder);
        EXPECT_TRUE(launches.requests.empty());
    }
    // An unset variable is removed again instead of being set to an empty text, which would be a
    // different environment for later tests.
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("VELT_*.xlsx")}).isEmpty()) << "written where it was run";
}

// The frame's export with a picture missing: the workbook with its data
// sheets is made and opened, and the user reads which picture was missing.
TEST_F(SnapshotListTest, AnExportWithAMissingPictureStillWritesItsDataAndNamesThePicture) {
    CMainFrame frame;
    frame.m_strChartDir = ChartDir();
    // The snapshot names picture 4321, but no such file is written.
    frame.AddSnapshot(Matrix(QStringLiteral("국가분석(랭)(s)"), QStringLiteral("4321")), &m_owners[0]);
    velt::forms::testing::Script script;
    orbinal::test::LaunchRecorder launches;
    frame.ExportAllToExcel();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(QString::fromStdString(script.messages()[0].prompt),
              QStringLiteral("차트 그림이 없어 그림 없이 Excel 파일을 만들었습니다.\n") +
                  QDir(ChartDir()).filePath(QStringLiteral("4321.bmp")));
    ASSERT_EQ(launches.requests.size(), 1u) << "the workbook is opened all the same";
    const QString path = QUrl(QString::fromStdString(launches.requests[0].url)).toLocalFile();
    std::string error;
    auto sheets = velt::test::readWorkbook(path.toStdString(), &error);
    QFile::remove(path);
    ASSERT_EQ(sheets.size(), 1u) << error;
    EXPECT_TRUE(sheets[0].pictures.empty());
    // The matrix starts at row 22, so its second row, with the Hangul caption, is row 23.
    EXPECT_EQ(sheets[0].cells["A23"].text, "한국") << "the data under the picture's place";
    EXPECT_EQ(sheets[0].cells["B23"].number, 12.5);
}

// Without a program for workbooks the user is told where the workbook lies
// and may keep it under a name of their own; the dialog starts in the
// documents folder, then where the user last kept a workbook.
TEST_F(SnapshotListTest, AWorkbookThatCannotBeOpenedCanBeSavedUnderANameOfTheUsers) {
    CMainFrame frame;
    frame.m_strChartDir = ChartDir();
    frame.m_strWorkDir = QString::fromStdString(m_home.path().string());
    Add(frame, 1);
    // chosen is what the file dialog will answer and kept what has to follow from it. The order of
    // the cases matters: the second expects the dialog to start in the folder the first one saved
    // to.
    struct Case {
        const char* why;
        int answer;
        std::optional<std::string> chosen;  // empty: the dialog is cancelled
        bool kept;                          // the chosen file holds the workbook
    } cases[] = {
        {"the user keeps it", velt::forms::vbYes, (m_home.path() / "분석 결과.xlsx").string(), true},
        {"the user cancels the dialog", velt::forms::vbYes, std::nullopt, false},
        {"the user does not want it", velt::forms::vbNo, std::nullopt, false},
    };
    // The folder the next dialog is expected to start in. It changes only when a case has chosen a
    // file; a cancelled dialog leaves it alone.
    std::string start = velt::win::documentsFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        velt::forms::testing::Script script;
        // With false the recorder reports the opening as failed, which leads to the offer to save.
        orbinal::test::LaunchRecorder launches(false);
        // The answers are laid down before the export, because it asks its questions before it
        // returns.
        script.answer(c.answer);
        if (c.chosen)
            script.chooseFile(*c.chosen);
        else
            script.cancelFileDialog();
        frame.ExportToExcel(0);
        ASSERT_EQ(script.messages().size(), 1u);
        const std::string prompt = script.messages()[0].prompt;
        // rfind with position 0 looks only at the start of the text, so this checks that the
        // prompt begins with the sentence.
        EXPECT_EQ(prompt.rfind("Excel 파일을 열 수 없습니다.\n", 0), 0u) << prompt;
        EXPECT_NE(prompt.find("다른 이름으로 저장하시겠습니까?"), std::string::npos) << prompt;
        EXPECT_EQ(script.messages()[0].buttonSet(), velt::forms::vbYesNo);
        // The main window's title, as the data manager's Excel 보내기 offers it.
        EXPECT_EQ(script.messages()[0].title, "VELT 2");
        // Cuts the workbook's path out of the prompt: from behind the first line break to the end
        // of ".xlsx". With the break at 30 and ".xlsx" at 60 it takes 60 + 5 - 30 - 1 = 34
        // characters from 31 on.
        const std::string temp = prompt.substr(prompt.find('\n') + 1, prompt.find(".xlsx") + 5 - prompt.find('\n') - 1);
        // The file dialog appears only after a yes; a no ends the matter with the message.
        ASSERT_EQ(script.fileDialogs().size(), c.answer == velt::forms::vbYes ? 1u : 0u);
        if (c.answer == velt::forms::vbYes) {
            EXPECT_TRUE(script.fileDialogs()[0].save);
            EXPECT_EQ(script.fileDialogs()[0].initDir, start);
            if (c.chosen) start = m_home.path().string();
        }
        if (c.kept) {
            std::string error;
            auto sheets = velt::test::readWorkbook(*c.chosen, &error);
            ASSERT_EQ(sheets.size(), 1u) << error;
            EXPECT_EQ(sheets[0].name, "t0");
            EXPECT_FALSE(fs::exists(temp)) << "the temporary file went once the copy was whole";
        } else {
            EXPECT_TRUE(fs::exists(temp)) << prompt;
            // A workbook that was not kept elsewhere stays at the place the message names, so the
            // test has to remove it.
            fs::remove(temp);
        }
        EXPECT_EQ(frame.m_nSnapshotCount, 1);
    }
}

// The desktop's opener starts and then finds no program for workbooks, as
// xdg-open does on a desktop without one (nothing was said then): the same
// offer comes once the opener has ended.
TEST_F(SnapshotListTest, AnOpenerThatFindsNoProgramLaterOffersToKeepTheWorkbook) {
    CMainFrame frame;
    frame.m_strChartDir = ChartDir();
    frame.m_strWorkDir = QString::fromStdString(m_home.path().string());
    Add(frame, 1);
    const fs::path bin = m_home.path() / "bin";
    fs::create_directories(bin);
    orbinal::test::WriteFile(bin / "xdg-open",
                             "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    // Without the right to execute, the search through PATH would pass the script over.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // Put in front so that this opener is found first; the old entries stay behind it for the
    // other programs.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    // No LaunchRecorder here, so a real process is started. The script has to outlive the export
    // call, since its answers are used only later, while events are handled in the loop below.
    velt::forms::testing::Script script;
    const fs::path kept = m_home.path() / "분석 결과.xlsx";
    script.answer(velt::forms::vbYes);
    script.chooseFile(kept.string());
    frame.ExportToExcel(0);
    EXPECT_TRUE(script.messages().empty()) << "the offer comes when the opener has ended";
    const QDeadlineTimer deadline(20000);
    // The end of the opener is noticed through the event loop, so the test has to run it. Each
    // pass handles events for up to 20 ms; the loop stops at the first message or after 20
    // seconds.
    while (script.messages().empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Restored before the fatal check below, so that a failure there does not leave the changed
    // PATH to later tests.
    qputenv("PATH", path);
    ASSERT_EQ(script.messages().size(), 1u);
    const std::string prompt = script.messages()[0].prompt;
    EXPECT_EQ(prompt.rfind("Excel 파일을 열 수 없습니다.\n", 0), 0u) << prompt;
    EXPECT_NE(prompt.find("다른 이름으로 저장하시겠습니까?"), std::string::npos) << prompt;
    std::string error;
    auto sheets = velt::test::readWorkbook(kept.string(), &error);
    EXPECT_EQ(sheets.size(), 1u) << error;
}

}  // namespace
