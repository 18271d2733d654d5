#include "platform/xlsx/WorkbookWriter.h"

#include "XlsxReadBack.h"
#include "platform/base/FileWriting.h"
#include "tests/support/AnotherUsersLink.h"
#include "tests/support/AsAnotherUser.h"
#include "tests/support/PrivateMount.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QBuffer>
#include <QImage>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;
using velt::xlsx::WorkbookWriter;

namespace {

class WorkbookWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("velt_xlsx_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const char* name) const { return (m_dir / name).string(); }

    static std::vector<unsigned char> png(int w, int h, int dotsPerMeter = 0) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        if (dotsPerMeter > 0) {
            img.setDotsPerMeterX(dotsPerMeter);
            img.setDotsPerMeterY(dotsPerMeter);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return {bytes.begin(), bytes.end()};
    }

    fs::path m_dir;
};

TEST_F(WorkbookWriterTest, WritesSheetsInOrderWithStringAndNumberCells) {
    WorkbookWriter w(path("cells.xlsx"));
    auto first = w.addSheet("1. 국가분석(랭)(주제)");
    auto second = w.addSheet("Second");
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(w.writeString(first, 0, 0, "국가"));
    EXPECT_TRUE(w.writeNumber(first, 1, 1, 12.5));
    EXPECT_TRUE(w.writeString(second, 21, 2, "text at C22"));
    ASSERT_TRUE(w.close()) << w.lastError();

    std::string error;
    auto sheets = velt::test::readWorkbook(path("cells.xlsx"), &error);
    ASSERT_EQ(sheets.size(), 2u) << error;
    EXPECT_EQ(sheets[0].name, "1. 국가분석(랭)(주제)");
    EXPECT_EQ(sheets[1].name, "Second");
    ASSERT_TRUE(sheets[0].cells.count("A1"));
    EXPECT_TRUE(sheets[0].cells["A1"].isString);
    EXPECT_EQ(sheets[0].cells["A1"].text, "국가");
    ASSERT_TRUE(sheets[0].cells.count("B2"));
    EXPECT_TRUE(sheets[0].cells["B2"].isNumber);
    EXPECT_DOUBLE_EQ(sheets[0].cells["B2"].number, 12.5);
    EXPECT_EQ(sheets[0].cells.size(), 2u);
    ASSERT_TRUE(sheets[1].cells.count("C22"));
    EXPECT_EQ(sheets[1].cells["C22"].text, "text at C22");
}

TEST_F(WorkbookWriterTest, PictureSpansTheRowsInItsOwnProportions) {
    // Picture sizes of other proportions than rows 1 to 19 of seven columns,
    // at 96, 72 and 100 dots per inch: each spans the rows exactly and is as
    // wide as its proportions make it (stretched over A1:G19, a chart's
    // texts came out squeezed).
    struct Case {
        int w, h, dotsPerMeter;
    } cases[] = {{690, 386, 3780}, {300, 200, 3780}, {448, 380, 2835}, {1000, 90, 3937}, {640, 480, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.dotsPerMeter));
        WorkbookWriter writer(path("pic.xlsx"));
        auto sheet = writer.addSheet("Chart");
        ASSERT_TRUE(writer.insertPictureOverRows(sheet, 0, 0, 18, png(c.w, c.h, c.dotsPerMeter))) << writer.lastError();
        ASSERT_TRUE(writer.close()) << writer.lastError();

        std::string error;
        auto sheets = velt::test::readWorkbook(path("pic.xlsx"), &error);
        ASSERT_EQ(sheets.size(), 1u) << error;
        ASSERT_EQ(sheets[0].pictures.size(), 1u);
        const auto& p = sheets[0].pictures[0];
        EXPECT_EQ(p.fromCol, 0);
        EXPECT_EQ(p.fromRow, 0);
        EXPECT_EQ(p.fromColOff, 0);
        EXPECT_EQ(p.fromRowOff, 0);
        // Anchored by A1 and its own size, not by the cell it ends in (which
        // a program with wider default columns stretches it to): as high as
        // rows 1 to 19, its width in proportion, to a pixel.
        constexpr long long kEmuPerPixel = 9525;
        EXPECT_TRUE(p.oneCell);
        EXPECT_EQ(p.extCy, 19 * 20 * kEmuPerPixel);
        EXPECT_NEAR(double(p.extCx) / kEmuPerPixel, 380.0 * c.w / c.h, 1.0);
        EXPECT_FALSE(velt::test::readZipEntry(path("pic.xlsx"), p.media).empty());
    }
}

TEST_F(WorkbookWriterTest, WidthsHeightsFormatsAndNotes) {
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "rows streamed" : "rows kept");
        const std::string file = path(stream ? "format-stream.xlsx" : "format.xlsx");
        velt::xlsx::WriterOptions options;
        options.streamRows = stream;
        WorkbookWriter w(file, options);
        auto sheet = w.addSheet("Sheet1");
        velt::xlsx::CellFormat red;
        red.fontColor = 0xFF0000;
        red.solidFill = 0xC0C0C0;
        red.centred = true;
        const auto caption = w.addFormat(red);
        ASSERT_TRUE(caption.valid());
        EXPECT_TRUE(w.setColumnWidth(sheet, 0, 0, 5));
        EXPECT_TRUE(w.setColumnWidth(sheet, 1, 2, 20));
        EXPECT_TRUE(w.setRow(sheet, 0, 15, caption));
        EXPECT_TRUE(w.writeString(sheet, 0, 0, "No", caption));
        EXPECT_TRUE(w.writeNote(sheet, 0, 0, "칼럼 이름을 고치지 마십시요"));
        EXPECT_TRUE(w.setRow(sheet, 1, 13.5));
        // Texts that a spreadsheet would otherwise take for a formula or a
        // number stay texts.
        EXPECT_TRUE(w.writeString(sheet, 1, 0, "=1+1"));
        EXPECT_TRUE(w.writeString(sheet, 1, 1, "-1"));
        EXPECT_TRUE(w.writeString(sheet, 1, 2, " @SUM(A1)"));
        ASSERT_TRUE(w.close()) << w.lastError();

        std::string error;
        auto sheets = velt::test::readWorkbook(file, &error);
        ASSERT_EQ(sheets.size(), 1u) << error;
        const auto& s = sheets[0];
        EXPECT_DOUBLE_EQ(velt::test::shownColumnWidth(s.columnWidths.at(0)), 5);
        EXPECT_DOUBLE_EQ(velt::test::shownColumnWidth(s.columnWidths.at(1)), 20);
        EXPECT_DOUBLE_EQ(velt::test::shownColumnWidth(s.columnWidths.at(2)), 20);
        EXPECT_FALSE(s.columnWidths.count(3));
        // 15 points is the sheet's default height, so row 1 carries none.
        EXPECT_EQ(s.rows.at(0).height.value_or(s.defaultRowHeight.value_or(0)), 15);
        EXPECT_EQ(s.rows.at(1).height, 13.5);
        const auto styles = velt::test::readStyles(file);
        const auto& rowStyle = styles.at(std::size_t(s.rows.at(0).style));
        EXPECT_EQ(rowStyle.fontColor, "FFFF0000");
        EXPECT_EQ(rowStyle.fillPattern, "solid");
        EXPECT_EQ(rowStyle.fillColor, "FFC0C0C0");
        EXPECT_EQ(rowStyle.horizontal, "center");
        EXPECT_EQ(s.cells.at("A1").style, s.rows.at(0).style);
        EXPECT_EQ(s.cells.at("A2").style, 0);
        ASSERT_EQ(s.notes.size(), 1u);
        EXPECT_EQ(s.notes.at("A1"), "칼럼 이름을 고치지 마십시요");
        for (const char* ref : {"A2", "B2", "C2"}) EXPECT_TRUE(s.cells.at(ref).isString) << ref;
        EXPECT_EQ(s.cells.at("A2").text, "=1+1");
        EXPECT_EQ(s.cells.at("B2").text, "-1");
        EXPECT_EQ(s.cells.at("C2").text, " @SUM(A1)");
    }
}

TEST_F(WorkbookWriterTest, StreamedRowsGoInOrder) {
    velt::xlsx::WriterOptions options;
    options.streamRows = true;
    WorkbookWriter w(path("order.xlsx"), options);
    auto sheet = w.addSheet("S");
    EXPECT_TRUE(w.writeString(sheet, 0, 0, "first"));
    EXPECT_TRUE(w.writeString(sheet, 5, 0, "later"));
    // A row left behind cannot be written any more.
    EXPECT_FALSE(w.writeString(sheet, 0, 1, "too late"));
    EXPECT_FALSE(w.lastError().empty());
    ASSERT_TRUE(w.close());
    std::string error;
    auto sheets = velt::test::readWorkbook(path("order.xlsx"), &error);
    ASSERT_EQ(sheets.size(), 1u) << error;
    ASSERT_EQ(sheets[0].cells.size(), 2u);
    EXPECT_EQ(sheets[0].cells.at("A1").text, "first");
    EXPECT_EQ(sheets[0].cells.at("A6").text, "later");
}

TEST_F(WorkbookWriterTest, RefusesNamesThatWorkbooksRefuse) {
    WorkbookWriter w(path("names.xlsx"));
    ASSERT_TRUE(w.addSheet("Same").valid());
    struct Case {
        const char* why;
        std::string name;
    } cases[] = {
        {"repeated name", "Same"},
        {"repeated without regard to case", "SAME"},
        {"forbidden character", "a/b"},
        {"longer than 31 characters", std::string(32, 'x')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(w.addSheet(c.name).valid());
        EXPECT_FALSE(w.lastError().empty());
    }
    // 31 Korean characters are 93 bytes but within the limit.
    std::string korean;
    for (int i = 0; i < 31; ++i) korean += "가";
    EXPECT_TRUE(w.addSheet(korean).valid()) << w.lastError();
    EXPECT_TRUE(w.close());
}

TEST_F(WorkbookWriterTest, WritesNothingThroughAnInvalidSheet) {
    WorkbookWriter w(path("invalid.xlsx"));
    velt::xlsx::SheetHandle none;
    EXPECT_FALSE(w.writeString(none, 0, 0, "x"));
    EXPECT_FALSE(w.writeNumber(none, 0, 0, 1));
    EXPECT_FALSE(w.insertPictureOverRows(none, 0, 0, 1, png(4, 4)));
    EXPECT_TRUE(w.close());
}

TEST_F(WorkbookWriterTest, RefusesAPictureThatIsNotAPng) {
    WorkbookWriter w(path("notpng.xlsx"));
    auto sheet = w.addSheet("S");
    std::vector<unsigned char> bmp = {'B', 'M', 0, 0, 0, 0};
    EXPECT_FALSE(w.insertPictureOverRows(sheet, 0, 0, 18, bmp));
    EXPECT_FALSE(w.insertPictureOverRows(sheet, 0, 0, 18, {}));
    EXPECT_FALSE(w.lastError().empty());
    EXPECT_TRUE(w.close());
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the folder other than the workbook's own.
std::string strays(const fs::path& folder, const fs::path& kept) {
    std::string out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != kept) out += entry.path().filename().string() + " ";
    return out;
}

// The workbook at the user's path stays whole until the new one is: while
// the new one is written, when its writer is dropped or the writing fails
// (a disk that fills), with and without pictures (whose anchors are written
// again). libxlsxwriter wrote the path from the start, and the anchors'
// rewrite set the workbook aside under another name, so an existing
// workbook was gone before the new one was whole.
TEST_F(WorkbookWriterTest, AWorkbookThereStaysWholeUntilTheNewOneIs) {
    const fs::path file = m_dir / "보고서.xlsx";
    std::ofstream(file) << "the earlier workbook";
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a picture" : "cells only");
        {
            WorkbookWriter writer(file.string());
            auto sheet = writer.addSheet("S");
            ASSERT_TRUE(writer.writeString(sheet, 0, 0, "new"));
            if (picture) {
                ASSERT_TRUE(writer.insertPictureOverRows(sheet, 1, 0, 18, png(300, 200)));
            }
            EXPECT_EQ(fileBytes(file), "the earlier workbook");
        }
        EXPECT_EQ(fileBytes(file), "the earlier workbook") << "a writer dropped before close";
        EXPECT_EQ(strays(m_dir, file), "");
    }
    const auto outcome = velt::testsupport::runOnPrivateMount(m_dir, 256 << 10, [&]() -> std::string {
        std::ofstream(file) << "the earlier workbook";
        WorkbookWriter writer(file.string());
        auto sheet = writer.addSheet("S");
        // Incompressible texts, more than the disk holds.
        std::uint32_t seed = 1;
        for (int row = 0; row < 400; ++row) {
            std::string text;
            for (int i = 0; i < 2000; ++i) {
                seed = seed * 1103515245u + 12345u;
                text += char('A' + (seed >> 16) % 26);
            }
            writer.writeString(sheet, row, 0, text);
        }
        if (writer.close()) return "the full disk was not noticed";
        // The reason is the system's, in the user's words.
        if (writer.lastErrorNumber() != ENOSPC || writer.lastError().rfind("디스크 공간이 부족합니다.\n(", 0) != 0)
            return "the reason: " + std::to_string(writer.lastErrorNumber()) + " " + writer.lastError();
        if (fileBytes(file) != "the earlier workbook") return "the earlier workbook changed";
        if (!strays(m_dir, file).empty()) return "left " + strays(m_dir, file);
        return "";
    });
    if (outcome.skipped)
        std::cerr << "no private mount: " << outcome.message << "\n";
    else
        EXPECT_EQ(outcome.message, "");
    WorkbookWriter writer(file.string());
    ASSERT_TRUE(writer.writeString(writer.addSheet("S"), 0, 0, "new"));
    ASSERT_TRUE(writer.close()) << writer.lastError();
    std::string error;
    const auto sheets = velt::test::readWorkbook(file.string(), &error);
    ASSERT_EQ(sheets.size(), 1u) << error;
    EXPECT_EQ(sheets[0].cells.at("A1").text, "new");
    EXPECT_EQ(strays(m_dir, file), "");
}

// Another user of a folder others may write puts a link to one of the
// analyst's own files in the place of the writer's new file right after it
// is made, before libxlsxwriter writes it by its name. The workbook never
// goes through the link: the analyst's file keeps its content and its
// mode, the path never becomes a link, and close() fails. Before, the
// library wrote the workbook into the analyst's file.
TEST_F(WorkbookWriterTest, ANewFileSwappedForALinkNeverReachesTheAnalystsFile) {
    const fs::path shared = m_dir / "shared";
    const fs::path own = m_dir / "own";
    fs::create_directories(shared);
    fs::create_directories(own);
    fs::permissions(shared, fs::perms(0777));
    fs::permissions(own, fs::perms(0700));
    const fs::path secret = own / "secret.txt";
    const fs::path file = shared / "보고서.xlsx";
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a picture" : "cells only");
        std::ofstream(secret, std::ios::trunc) << "the analyst's own";
        fs::permissions(secret, fs::perms(0600));
        // Every new file of the workbook (a second one where the pictures'
        // anchors are written again).
        std::string swapped = "no new file was made";
        velt::testing::onNewFileStep([&](velt::testing::NewFileStep step, const fs::path& part) {
            if (step == velt::testing::NewFileStep::Made)
                swapped = velt::testsupport::swapForLinkAsAnotherUser(part, secret);
        });
        {
            WorkbookWriter writer(file.string());
            auto sheet = writer.addSheet("S");
            ASSERT_TRUE(writer.writeString(sheet, 0, 0, "new"));
            if (picture) {
                ASSERT_TRUE(writer.insertPictureOverRows(sheet, 1, 0, 18, png(300, 200)));
            }
            EXPECT_FALSE(writer.close());
            EXPECT_EQ(writer.lastErrorNumber(), EEXIST) << writer.lastError();
        }
        velt::testing::onNewFileStep({});
        ASSERT_EQ(swapped, "");
        EXPECT_EQ(fileBytes(secret), "the analyst's own");
        EXPECT_EQ(fs::status(secret).permissions(), fs::perms(0600));
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "the path was made";
        for (const auto& entry : fs::directory_iterator(shared)) fs::remove(entry.path());
    }
}

// Another user of a folder others may write puts a link named as the
// workbook (export.xlsx), pointing at one of the analyst's own files,
// before it is saved. The workbook takes the link's place, and the
// analyst's file keeps its content and its mode. Before, the save went
// through the link into the analyst's file.
TEST_F(WorkbookWriterTest, AnotherUsersLinkAtTheWorkbooksNameIsReplacedNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root, who acts as nobody";
    const fs::path shared = m_dir / "shared";
    const fs::path own = m_dir / "own";
    fs::create_directories(shared);
    fs::create_directories(own);
    fs::permissions(shared, fs::perms(0777));
    if (const std::string why = velt::testsupport::folderOutOfAnotherUsersReach(shared.string()); !why.empty())
        GTEST_SKIP() << why;
    fs::permissions(own, fs::perms(0700));
    const fs::path secret = own / "secret.xlsx";
    std::ofstream(secret) << "the analyst's own";
    fs::permissions(secret, fs::perms(0600));
    const fs::path file = shared / "export.xlsx";
    ASSERT_EQ(velt::testsupport::swapForLinkAsAnotherUser(file, secret), "");
    {
        WorkbookWriter writer(file.string());
        auto sheet = writer.addSheet("S");
        ASSERT_TRUE(writer.writeString(sheet, 0, 0, "new"));
        ASSERT_TRUE(writer.close()) << writer.lastError();
    }
    EXPECT_EQ(fileBytes(secret), "the analyst's own");
    EXPECT_EQ(fs::status(secret).permissions(), fs::perms(0600));
    EXPECT_FALSE(fs::is_symlink(file)) << "the link was followed";
    std::string error;
    auto sheets = velt::test::readWorkbook(file.string(), &error);
    ASSERT_EQ(sheets.size(), 1u) << error;
    EXPECT_EQ(sheets[0].cells.at("A1").text, "new");
}

// A workbook only its owner may read is so from its making; one written as
// a new file only never replaces a file another program put at the path
// meanwhile (EEXIST), and is made where no file is.
TEST_F(WorkbookWriterTest, AWorkbookForItsOwnerOnlyOrAsANewFileOnly) {
    const fs::path file = m_dir / "보관.xlsx";
    velt::xlsx::WriterOptions options;
    options.ownerOnly = true;
    options.newFileOnly = true;
    {
        WorkbookWriter writer(file.string(), options);
        ASSERT_TRUE(writer.writeString(writer.addSheet("S"), 0, 0, "kept"));
        // Another program takes the name first.
        std::ofstream(file) << "another program's";
        EXPECT_FALSE(writer.close());
        EXPECT_EQ(writer.lastErrorNumber(), EEXIST) << writer.lastError();
        EXPECT_EQ(fileBytes(file), "another program's");
    }
    fs::remove(file);
    WorkbookWriter writer(file.string(), options);
    ASSERT_TRUE(writer.writeString(writer.addSheet("S"), 0, 0, "kept"));
    ASSERT_TRUE(writer.close()) << writer.lastError();
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
    EXPECT_EQ(strays(m_dir, file), "");
}

// The drawing is read as XML: a picture's anchor by two cells becomes one
// by its first cell and its size whatever prefixes, attribute order and
// white space the drawing's writer chose; anchors of anything but a
// picture with a size stay as they were.
TEST(AnchorPictures, ReadsTheDrawingAsXml) {
    const std::string drawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
    const std::string mainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
    // A drawing with one anchor; its prefixes d: (drawing) and m: (main).
    const auto drawing = [&](const std::string& d, const std::string& m, const std::string& anchorAttributes,
                             const std::string& ext, const std::string& between, const char* shape = "pic") {
        const std::string D = d.empty() ? "" : d + ":";
        const std::string M = m.empty() ? "" : m + ":";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + D + "wsDr xmlns" +
               (d.empty() ? "" : ":" + d) + "=\"" + drawingNs + "\" xmlns" + (m.empty() ? "" : ":" + m) + "=\"" +
               mainNs + "\">" + between + "<" + D + "twoCellAnchor" + anchorAttributes + ">" + between + "<" + D +
               "from><" + D + "col>2</" + D + "col><" + D + "row>1</" + D + "row></" + D + "from>" + between + "<" +
               D + "to><" + D + "col>9</" + D + "col><" + D + "row>19</" + D + "row></" + D + "to>" + between + "<" +
               D + shape + "><" + D + "spPr><" + M + "xfrm><" + M + "off x=\"0\" y=\"0\"/>" + ext + "</" + M +
               "xfrm></" + D + "spPr></" + D + shape + ">" + between + "<" + D + "clientData/>" + between + "</" + D +
               "twoCellAnchor>" + between + "</" + D + "wsDr>";
    };
    const struct {
        const char* what;
        std::string in;
        std::string anchor;  // the anchor's name in the result
        std::string cx, cy;  // the extent it carries; empty: none
    } cases[] = {
        {"as libxlsxwriter writes it",
         drawing("xdr", "a", " editAs=\"oneCell\"", "<a:ext cx=\"2857500\" cy=\"1905000\"/>", ""),
         "xdr:oneCellAnchor", "2857500", "1905000"},
        {"other prefixes", drawing("x", "d", " editAs=\"oneCell\"", "<d:ext cx=\"100\" cy=\"200\"/>", ""),
         "x:oneCellAnchor", "100", "200"},
        {"the drawing's names without a prefix", drawing("", "a", "", "<a:ext cx=\"100\" cy=\"200\"/>", ""),
         "oneCellAnchor", "100", "200"},
        {"attributes in another order, white space and line ends",
         drawing("xdr", "a", "\n   editAs=\"absolute\"  ", "<a:ext  cy=\"200\"\n cx=\"100\" />", "\n  "),
         "xdr:oneCellAnchor", "100", "200"},
        {"a chart's frame is no picture",
         drawing("xdr", "a", "", "<a:ext cx=\"1\" cy=\"2\"/>", "", "graphicFrame"), "xdr:twoCellAnchor", "", ""},
        {"a picture without a size", drawing("xdr", "a", "", "", ""), "xdr:twoCellAnchor", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = velt::xlsx::anchorPicturesAtTheirFirstCell(c.in);
        ASSERT_FALSE(out.empty());
        // Read back as XML: the anchor, what it holds in order, its extent.
        QXmlStreamReader xml(QByteArray::fromStdString(out));
        std::string anchor, children, cx, cy, editAs;
        int depth = 0, anchorDepth = -1;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                const std::string name = xml.name().toString().toStdString();
                if (name == "oneCellAnchor" || name == "twoCellAnchor") {
                    EXPECT_EQ(xml.namespaceUri().toString().toStdString(), drawingNs);
                    anchor = xml.qualifiedName().toString().toStdString();
                    editAs = xml.attributes().value(QStringLiteral("editAs")).toString().toStdString();
                    anchorDepth = depth;
                } else if (depth == anchorDepth + 1) {
                    children += name + " ";
                    if (name == "ext") {
                        EXPECT_EQ(xml.namespaceUri().toString().toStdString(), drawingNs);
                        cx = xml.attributes().value(QStringLiteral("cx")).toString().toStdString();
                        cy = xml.attributes().value(QStringLiteral("cy")).toString().toStdString();
                    }
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << out;
        EXPECT_EQ(anchor, c.anchor) << out;
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        if (!c.cx.empty()) {
            EXPECT_EQ(children, "from ext pic clientData ");
            EXPECT_EQ(editAs, "");
        }
    }
    EXPECT_EQ(velt::xlsx::anchorPicturesAtTheirFirstCell("<xdr:wsDr><unclosed>"), "");
}

TEST(SafeSheetName, ReplacesWhatWorkbooksForbid) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"국가분석(랭)(주제)", "국가분석(랭)(주제)"},
        {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
        {"'quoted'", "_quoted_"},
        {"it's", "it's"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(velt::xlsx::safeSheetName(c.in), c.out) << c.in;
}

}  // namespace
