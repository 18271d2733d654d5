// The sample workbook shipped for a new user's first import
// (resources/samples/sample-patents.xlsx, written by
// scripts/sample-workbook.py): the Excel import of an empty subject takes it
// whole, without a message, and what arrives is enough for the first
// analyses (two countries, two decades, ranked applicants, IPC codes that
// the import keeps, kinds turned into codes, priorities, families and
// citations inside the sample).
#include "datamgr/charts/frmChart001Condition.h"
#include "platform/forms/ListBox.h"
#include "tests/datamgr/exchange/ExchangeFixture.h"
#include "tests/platform/xlsx/XlsxReadBack.h"

#include <filesystem>
#include <map>

namespace velt::mgr::exchange::test {
namespace {

using velt::db::Variant;

const std::string kSample = std::string(VELT_SAMPLES_DIR) + "/sample-patents.xlsx";

class SampleWorkbookTest : public ExchangeTest {};

TEST_F(SampleWorkbookTest, AnEmptySubjectTakesItWholeWithoutAMessage) {
    ASSERT_TRUE(std::filesystem::exists(kSample)) << kSample;
    const std::int32_t subject = addSubject("표본");

    EXPECT_EQ(importWorkbook(subject, kSample), 1);
    EXPECT_TRUE(messageTexts().empty()) << messageTexts()[0];

    // Every sheet row arrived: 200 different numbers, none merged away.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subject}), 200);
    EXPECT_EQ(value("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?", {subject}), Variant(200));

    // Korean and US records, filed over two decades.
    EXPECT_EQ(rows("SELECT appl_country, count(*) > 50 FROM ApplMain WHERE subject_id = ? GROUP BY appl_country "
                   "ORDER BY appl_country",
                   {subject}),
              (Rows{{Variant("KR"), Variant(1)}, {Variant("US"), Variant(1)}}));
    EXPECT_EQ(rows("SELECT min(substr(appl_date, 1, 4)), max(substr(appl_date, 1, 4)) FROM ApplMain "
                   "WHERE subject_id = ?",
                   {subject}),
              (Rows{{Variant("2001"), Variant("2021")}}));

    // No record lost a field on the way: each has its dates, applicants,
    // inventors, title and IPC codes (a code the import refuses would leave
    // the cell empty), and its kind name became a kind code.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND (appl_date IS NULL OR public_num IS NULL "
                    "OR assignees IS NULL OR inventors IS NULL OR title IS NULL OR ipc IS NULL OR abstract IS NULL)",
                    {subject}),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND patent_class NOT IN ('11', '12', '21', "
                    "'22')",
                    {subject}),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND reg_num IS NOT NULL AND "
                    "patent_class IN ('11', '12')",
                    {subject}),
              0);

    // Enough applicants and inventors to rank, co-applications among them.
    EXPECT_GE(count("SELECT count(DISTINCT assignees) FROM ApplMain WHERE subject_id = ?", {subject}), 10);
    EXPECT_GT(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND assignees LIKE '%|%'", {subject}), 0);
    EXPECT_GT(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND inventors LIKE '%|%'", {subject}), 0);

    // The US filings of Korean applicants claim a Korean record of the
    // sample and name it as their family member; citations point at records
    // of the sample, so the citation relation has something to draw.
    EXPECT_GE(count("SELECT count(*) FROM ApplMain a WHERE a.subject_id = ? AND a.appl_country = 'US' AND "
                    "EXISTS (SELECT 1 FROM ApplMain b WHERE b.subject_id = a.subject_id "
                    "AND b.appl_num = a.priority_nums AND b.appl_num = a.families AND b.appl_date = a.priority_dates)",
                    {subject}),
              20);
    EXPECT_GT(count("SELECT count(*) FROM ApplMain a WHERE a.subject_id = ? AND EXISTS (SELECT 1 FROM ApplMain b "
                    "WHERE b.subject_id = a.subject_id AND instr('|' || a.citations || '|', '|' || b.appl_num || '|'))",
                    {subject}),
              50);
}

// The sample is the exchange sheet exactly: exported again, the same
// patents give the same sheet name, captions, caption formats, note, column
// widths and cell texts (the rows in the export's order of application
// numbers, so compared by number; "No" counts the rows either way).
TEST_F(SampleWorkbookTest, ExportingTheImportedSampleGivesTheSameSheet) {
    const std::int32_t subject = addSubject("표본");
    ASSERT_EQ(importWorkbook(subject, kSample), 1);
    storeCounts(subject, 200, 200);
    const auto exported = exportSubject(subject);
    ASSERT_TRUE(exported);

    std::string error;
    const auto sample = velt::test::readWorkbook(kSample, &error);
    ASSERT_EQ(sample.size(), 1u) << error;
    const auto again = velt::test::readWorkbook(*exported, &error);
    ASSERT_EQ(again.size(), 1u) << error;
    EXPECT_EQ(sample[0].name, "Sheet1");
    EXPECT_EQ(again[0].name, sample[0].name);
    EXPECT_EQ(sample[0].notes, again[0].notes);
    EXPECT_EQ(sample[0].columnWidths, again[0].columnWidths);
    EXPECT_EQ(sample[0].rows.at(0).height, again[0].rows.at(0).height);
    EXPECT_EQ(sample[0].rows.at(1).height, again[0].rows.at(1).height);

    const auto sampleStyles = velt::test::readStyles(kSample);
    const auto againStyles = velt::test::readStyles(*exported);
    // Rows of cell texts by their application number (column B); row 1 the
    // captions, with their formats.
    using Row = std::map<char, std::string>;
    const auto rowsOf = [](const velt::test::ReadSheet& sheet, const std::vector<velt::test::ReadStyle>& styles,
                           std::map<std::string, Row>& out, std::vector<std::string>& captionFormats) {
        std::map<int, Row> byRow;
        for (const auto& [ref, cell] : sheet.cells) {
            ASSERT_TRUE(cell.isString) << ref;
            const int row = std::stoi(ref.substr(ref.find_first_of("0123456789")));
            const std::string column = ref.substr(0, ref.find_first_of("0123456789"));
            const char key = column.size() == 1 ? column[0] : char('a' + (column[1] - 'A'));
            if (key == 'A' && row > 1) continue;
            byRow[row][key] = cell.text;
            if (row == 1) {
                const auto& style = styles.at(std::size_t(cell.style));
                captionFormats.push_back(style.fontColor + "/" + style.fillPattern + "/" + style.fillColor + "/" +
                                         style.horizontal);
            }
        }
        for (auto& [row, cells] : byRow) out[row == 1 ? std::string() : cells['B']] = cells;
    };
    std::map<std::string, Row> sampleRows, againRows;
    std::vector<std::string> sampleFormats, againFormats;
    rowsOf(sample[0], sampleStyles, sampleRows, sampleFormats);
    rowsOf(again[0], againStyles, againRows, againFormats);
    EXPECT_EQ(sampleRows.size(), 201u);
    EXPECT_EQ(sampleRows, againRows);
    EXPECT_EQ(sampleFormats, againFormats);
    EXPECT_EQ(sampleFormats.size(), 28u);
}

// A new database knows the countries: the sample's first country ranking
// names Korea and the United States by their counts, with no patent left
// without a country, and both are there to choose in the filter's and the
// editor's country boxes.
TEST_F(SampleWorkbookTest, ANewDatabaseRanksTheSampleByItsCountries) {
    const std::int32_t subject = addSubject("표본");
    ASSERT_EQ(importWorkbook(subject, kSample), 1);

    velt::mgr::charts::frmChart001Condition dialog;
    dialog.showFor(subject, "CHT001");
    std::vector<std::string> lines;
    for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) lines.push_back(dialog.lst1Item->List(i));
    EXPECT_EQ(lines, (std::vector<std::string>{"[124]KR(대한민국)", "[76]US(미국)", "[0]UnKnown"}));
    EXPECT_TRUE(messageTexts().empty()) << messageTexts()[0];

    // Every ISO code, the two offices, the former codes and the UnKnown row,
    // each with both names.
    EXPECT_EQ(count("SELECT count(*) FROM Country"), 249 + 2 + 3 + 1);
    EXPECT_EQ(count("SELECT count(*) FROM Country WHERE country_name IS NULL OR country_name = '' OR "
                    "country_name_en IS NULL OR country_name_en = ''"),
              0);
    EXPECT_EQ(rows("SELECT country_code, country_name, country_name_en FROM Country WHERE country_code IN "
                   "('EP', 'JP', 'SU', 'UnKnown', 'WO') ORDER BY country_code"),
              (Rows{{Variant("EP"), Variant("유럽특허청"), Variant("European Patent Office")},
                    {Variant("JP"), Variant("일본"), Variant("Japan")},
                    {Variant("SU"), Variant("소련"), Variant("Soviet Union")},
                    {Variant("UnKnown"), Variant("UnKnown"), Variant("UnKnown")},
                    {Variant("WO"), Variant("세계지식재산기구"), Variant("World Intellectual Property Organization")}}));
}

}  // namespace
}  // namespace velt::mgr::exchange::test
