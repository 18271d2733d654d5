/*
 * Drives the export and import dialogs in tests without starting a desktop program. Setup points
 * TMPDIR at a folder of the test's own and installs a launch hook that records each requested path
 * in m_opened; the export helper reads that list to learn which workbook was produced. Other
 * helpers seed patent rows and counts, write workbooks cell by cell, and read tables back for
 * comparison. The hook and TMPDIR are process-wide, so teardown has to undo both.
 */
#include "tests/datamgr/exchange/ExchangeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/exchange/ExchangeSheet.h"
#include "datamgr/exchange/frmExcelExport.h"
#include "datamgr/exchange/frmExcelImport.h"
#include "platform/forms/Constants.h"
#include "platform/win/Shell.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <QUrl>

#include <cstdlib>
#include <sstream>

namespace velt::mgr::exchange::test {

namespace fs = std::filesystem;
using velt::db::Variant;

std::vector<std::string> sheetColumns() {
    std::vector<std::string> out;
    for (const auto& c : velt::mgr::exchange::kExchangeColumns) out.emplace_back(c.column);
    return out;
}

// "No" has no entry in kExchangeColumns, so captions sit one place later than in sheetColumns():
// the field at index 0 there has its caption at index 1 here.
std::vector<std::string> sheetCaptions() {
    std::vector<std::string> out = {"No"};
    for (const auto& c : velt::mgr::exchange::kExchangeColumns) out.push_back(velt::mgr::LoadResString(c.captionId));
    return out;
}

void ExchangeTest::SetUp() {
    DataManagerTest::SetUp();
    m_work = m_home.root() / "work";
    m_temp = m_home.root() / "tmp";
    fs::create_directories(m_work);
    fs::create_directories(m_temp);
    // Copied into a string because the pointer from getenv may not survive the setenv below. An
    // unset variable leaves the optional empty, which teardown tells apart from one set to an
    // empty text.
    if (const char* old = std::getenv("TMPDIR")) m_oldTmpDir = old;
    ::setenv("TMPDIR", m_temp.c_str(), 1);
    // The hook captures this, so it must not outlive the fixture; TearDown replaces it with an
    // empty one.
    velt::win::setLaunchHook([this](const velt::win::LaunchRequest& request) {
        m_opened.push_back(QUrl::fromEncoded(QByteArray::fromStdString(request.url)).toLocalFile().toStdString());
        return m_openSucceeds;
    });
}

void ExchangeTest::TearDown() {
    velt::win::setLaunchHook({});
    if (m_oldTmpDir)
        ::setenv("TMPDIR", m_oldTmpDir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    DataManagerTest::TearDown();
}

std::string ExchangeTest::workFile(const std::string& name) const {
    return (m_work / name).string();
}

// Lists direct entries only, subfolders included but not entered. The iteration order is
// unspecified, so sort before comparing several names.
std::vector<fs::path> ExchangeTest::filesInTempFolder() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(m_temp)) out.push_back(entry.path());
    return out;
}

// Climbs the parent links until it reaches row 1, then adds the same patent to each subject
// passed. With 5 under 3 and 3 under 1, the chain is 5, 3; the root is 3 and both get a row.
// subjectId must be above 1, as the root is the chain's last entry.
void ExchangeTest::addPatentInTree(std::int32_t subjectId, const std::string& applNum, const Fields& fields) {
    std::vector<std::int32_t> chain;
    for (std::int32_t s = subjectId; s > 1;) {
        chain.push_back(s);
        s = value("SELECT parent FROM ArcSubjectTree WHERE subject_id = ?", {s}).toInt32();
    }
    const std::int32_t root = chain.back();
    for (std::int32_t s : chain) addPatent(s, root, applNum, fields);
}

// applNum needs at least three characters: its last three become the tag and its first two the
// country. "KR2001-123" gives country KR and priority numbers "JP2000-123|US60/123". The
// apostrophe, double quotes, line break and Korean text exercise quoting and encoding on the way
// through a workbook.
Fields ExchangeTest::fullPatent(const std::string& applNum, const std::string& kind) {
    const std::string tag = applNum.substr(applNum.size() - 3);
    return {
        {"appl_country", Variant(applNum.substr(0, 2))},
        {"appl_date", Variant(std::string("2001-02-23"))},
        {"priority_nums", Variant("JP2000-" + tag + "|US60/" + tag)},
        {"priority_dates", Variant(std::string("2000-03-01|2000-04-02"))},
        {"patent_class", Variant(kind)},
        {"title", Variant("반도체 소자 " + tag + " O'Brien")},
        {"inventors", Variant(std::string("김철수|이영희"))},
        {"inventors_country", Variant(std::string("KR|KR"))},
        {"assignees", Variant(std::string("삼성전자|\"Acme\" Corp."))},
        {"assignees_country", Variant(std::string("KR|US"))},
        {"ipc", Variant(std::string("H01L-021/00|G11C-011/34"))},
        {"public_num", Variant("KR2002-" + tag)},
        {"public_country", Variant(std::string("KR"))},
        {"public_date", Variant(std::string("2002-08-30"))},
        {"anno_num", Variant("JP2003-" + tag)},
        {"anno_country", Variant(std::string("JP"))},
        {"anno_date", Variant(std::string("2003-01-15"))},
        {"reg_num", Variant("US10-" + tag)},
        {"reg_country", Variant(std::string("US"))},
        {"reg_date", Variant(std::string("2004-05-06"))},
        {"families", Variant(std::string("EP1234567|CN1234567"))},
        {"abstract", Variant("초록 " + tag + "\n두 번째 줄")},
        {"citations", Variant(std::string("US5000000|KR100000"))},
        {"claim_scope", Variant("청구항 1. " + tag)},
        {"uscodes", Variant(std::string("438/151|257/E21"))},
        {"fis", Variant(std::string("H01L21/00A"))},
        {"code_value", Variant(std::string("V1"))},
        {"code_importance", Variant(std::string("A"))},
        {"code_tech", Variant(std::string("T9"))},
        {"review_comment", Variant(std::string("검토 완료"))},
        {"keyword", Variant(std::string("메모리, 셀"))},
        {"valid_thru", Variant(std::string("2021"))},
        {"drawing_file", Variant("/drawings/" + tag + ".png")},
        {"site_from", Variant(std::string("KIPRIS"))},
    };
}

// Works on its own copy, so the caller's list stays unchanged. Only the first entry of that name
// is replaced; a name not found is appended.
Fields ExchangeTest::with(Fields fields, const std::string& column, const Variant& value) {
    for (auto& [name, v] : fields) {
        if (name == column) {
            v = value;
            return fields;
        }
    }
    fields.emplace_back(column, value);
    return fields;
}

// Both columns are written on every call; a count left out is stored as N and does not keep its
// earlier value.
void ExchangeTest::storeCounts(std::int32_t subjectId, std::optional<std::int32_t> total,
                               std::optional<std::int32_t> filtered) {
    db().execute("UPDATE ArcSubjectTree SET cnt_total = ?, cnt_filtered = ? WHERE subject_id = ?",
                 {total ? Variant(*total) : N, filtered ? Variant(*filtered) : N, subjectId});
}

std::optional<std::string> ExchangeTest::exportSubject(std::int32_t subjectId, bool filtered) {
    velt::mgr::exchange::frmExcelExport form;
    form.lngSubjectId = subjectId;
    form.Show(velt::forms::vbModal);
    (filtered ? form.optFilter : form.optTotal)->setValue(true);
    // m_opened grows over the whole test, so comparing its size around the click keeps an earlier
    // export's path from being returned when this one opens nothing.
    const std::size_t before = m_opened.size();
    form.cmdOk_Click();
    if (m_opened.size() == before) return std::nullopt;
    return m_opened.back();
}

std::int16_t ExchangeTest::importWorkbook(std::int32_t subjectId, const std::string& path, int policyOption) {
    velt::mgr::exchange::frmExcelImport form;
    form.lngSubjectId = subjectId;
    // The outcome is a global that outlives the dialog. Presetting -1 keeps a previous import's
    // result from being read as this one's if the dialog sets none.
    velt::mgr::gintDialogResult = -1;
    form.Show(velt::forms::vbModal);
    form.txtFileName->setText(path);
    (policyOption == 1 ? form.optCon1 : policyOption == 3 ? form.optCon3 : form.optCon2)->setValue(true);
    form.cmdOk_Click();
    return velt::mgr::gintDialogResult;
}

// Row and column indexes count from 0, so cells[0] is the sheet's top row. A failed ASSERT_TRUE
// leaves only this function: the test is marked failed, but its body goes on unless it checks.
void ExchangeTest::writeWorkbook(const std::string& path, const Cells& cells, const std::string& sheetName) {
    velt::xlsx::WorkbookWriter writer(path);
    const auto sheet = writer.addSheet(sheetName);
    ASSERT_TRUE(sheet.valid()) << writer.lastError();
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            if (!cells[r][c].empty()) {
                ASSERT_TRUE(writer.writeString(sheet, int(r), int(c), cells[r][c]));
            }
        }
    }
    ASSERT_TRUE(writer.close()) << writer.lastError();
}

bool ExchangeTest::haveSsconvert() {
    return std::system("command -v ssconvert >/dev/null 2>&1") == 0;
}

// Success needs both a zero exit status and a file at the target path. A missing tool also gives
// false, so call haveSsconvert() first to tell a skip from a failed conversion.
bool ExchangeTest::ssconvert(const std::string& from, const std::string& to) {
    if (!haveSsconvert()) return false;
    const std::string cmd = "ssconvert '" + from + "' '" + to + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(to);
}

Rows ExchangeTest::patentsOf(std::int32_t subjectId) {
    return rows("SELECT * FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {subjectId});
}

// Sorting by rowid gives a fixed row order, so texts taken before and after a step can be compared
// directly.
std::string ExchangeTest::workingCopy() {
    return velt::testsupport::describe(rows("SELECT * FROM ApplMainTemp ORDER BY rowid"));
}

}  // namespace velt::mgr::exchange::test
