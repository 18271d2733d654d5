#pragma once
// The exchange family's tests: the data-manager fixture with a private
// temporary folder (the export writes its workbooks there), the desktop's
// "open with" captured instead of run, and helpers that export and import
// through the dialogs and write workbooks of given cells.

#include "tests/support/DataManagerTest.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::exchange::test {

using velt::testsupport::Fields;
using velt::testsupport::N;
using velt::testsupport::Row;
using velt::testsupport::Rows;

// Rows of cells; a row's k-th text goes into column k (an empty text leaves
// the cell empty).
using Cells = std::vector<std::vector<std::string>>;

// The 27 field columns of the sheet, in sheet order.
std::vector<std::string> sheetColumns();
// The captions of row 1 as the export writes them: "No", then the 27.
std::vector<std::string> sheetCaptions();

class ExchangeTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path in a folder of the test's own (not the temporary folder).
    std::string workFile(const std::string& name) const;
    // The test's temporary folder ($TMPDIR during the test).
    const std::filesystem::path& tempFolder() const { return m_temp; }
    std::vector<std::filesystem::path> filesInTempFolder() const;

    // Answer of the captured "open with the desktop's program".
    bool m_openSucceeds = true;
    // The files that the desktop was asked to open.
    std::vector<std::string> m_opened;

    // A subject with a patent row of each of its ancestors below row 1, as
    // the store steps keep a tree.
    void addPatentInTree(std::int32_t subjectId, const std::string& applNum, const Fields& fields = {});
    // A patent with a value in every column (the kind code given), texts
    // made from the number.
    Fields fullPatent(const std::string& applNum, const std::string& kind = "21");
    // The fields with one column's value replaced (or added).
    static Fields with(Fields fields, const std::string& column, const velt::db::Variant& value);
    // Stores the subject's counts as ApplyFilter would.
    void storeCounts(std::int32_t subjectId, std::optional<std::int32_t> total, std::optional<std::int32_t> filtered);

    // The export dialog's OK for the subject (all or filtered patents); the
    // workbook opened, or none.
    std::optional<std::string> exportSubject(std::int32_t subjectId, bool filtered = false);
    // The import dialog's OK for the workbook with policy option 1 to 3;
    // the dialog's outcome.
    std::int16_t importWorkbook(std::int32_t subjectId, const std::string& path, int policyOption = 2);

    // A workbook of one sheet (or several) with the given cells, as string
    // cells.
    void writeWorkbook(const std::string& path, const Cells& cells, const std::string& sheetName = "Sheet1");
    // Converts a workbook with gnumeric's ssconvert (the format by the
    // target's extension); false when ssconvert is not there or fails.
    static bool ssconvert(const std::string& from, const std::string& to);
    static bool haveSsconvert();

    // The 46 columns of the subject's ApplMain rows, by application number.
    Rows patentsOf(std::int32_t subjectId);
    // ApplMainTemp as text, for "left as it was" checks.
    std::string workingCopy();

private:
    std::filesystem::path m_work;
    std::filesystem::path m_temp;
    std::optional<std::string> m_oldTmpDir;
};

}  // namespace velt::mgr::exchange::test
