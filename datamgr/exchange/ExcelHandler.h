#pragma once
// Module ExcelHandler: the subject's patents to a workbook and back, in the
// layout of the exchange sheet (ExchangeSheet.h).
//
// There is no spreadsheet program to drive: the export writes a new private
// workbook file in the temporary folder, whole or not at all, and has the
// desktop open it; the import reads a .xlsx or .xls file itself, streaming
// the sheet row by row.
//
// Both work on the calling thread's shared connection and the working copy
// ApplMainTemp (the export dialog's is its private copy, PrivateWorkingCopy.h,
// so that a file that can only be read here is exported as any), inside the
// caller's transaction when one is open. Neither
// shows a message box itself: each gives an outcome, and a Show function
// tells the user, so that the dialog can show it after its transaction has
// ended (no box ever waits while this program holds the database's write
// lock). GUI thread for the Show functions; the rest needs no widgets.

#include "platform/xlsx/WorkbookReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::exchange {

// ---------------------------------------------------------------- export

struct ExcelExport {
    enum class Failure {
        None,
        CannotStart,  // no workbook could be begun (no file in the temporary folder)
        CannotRead,   // the patents could not be staged or read from the database
        CannotWrite,  // the workbook file could not be written
    };
    Failure failure = Failure::None;
    std::string description;  // why, for the user (failures only)
    std::string path;         // the workbook written; empty after a failure
    std::int32_t rows = 0;    // patents written

    // Texts longer than a cell holds were cut to its limit.
    struct CutCell {
        std::string applNum;
        int captionId = 0;
    };
    std::vector<CutCell> cutCells;

    explicit operator bool() const { return failure == Failure::None; }
};

// ApplMainTemp's patent_class codes 11, 12, 21, 22, 31, 32 become the kinds'
// names, as the sheet shows them. Throws on a failure.
void NameKindsInTemp();

// Writes every row of ApplMainTemp, in the order of the application numbers,
// as the exchange sheet of a new workbook at `path` (a file there is
// replaced). Every cell is a string cell. A text longer than a cell holds is
// cut to the cell's limit and noted in cutCells. Advances the progress bar
// while rows are written. A failure removes nothing: the caller decides
// about the file.
ExcelExport WriteExchangeWorkbook(const std::string& path);

// The export of the working copy: a new workbook file (VELT_XXXXXX.xlsx,
// with the mode the user's umask gives) in the program's own folder of the
// temporary folder, which only the user may enter (newHandedOffFile), written by
// WriteExchangeWorkbook and noted as handed off (platform/win/HandedOffFiles.h:
// removed at the program's end unless the user saved over it). On a failure
// no file is left behind.
ExcelExport ExportSubjectToExcel();

// Tells the user the outcome: opens a written workbook with the desktop's
// default program (a message gives its path when nothing opens it) and names
// the cells that were cut; or shows why the export failed.
void ShowExcelExport(const ExcelExport& result);

// ---------------------------------------------------------------- import

struct ExcelImport {
    enum class Outcome {
        Staged,           // the rows are in ApplMainTemp
        CannotRead,       // the file is no workbook we can read, or reading it failed
        NoSheet1,         // no sheet "Sheet1"
        NoApplNumColumn,  // no caption "출원번호" before the first empty caption
        NoRows,           // the cell under that caption is empty
        StagingFailed,    // the database refused the staged rows
    };
    Outcome outcome = Outcome::Staged;
    // 1 staged; 0 nothing to import (the two information messages); -1 a
    // failure. The dialog merges only on a result above 0.
    std::int16_t result = 1;
    velt::xlsx::ReadErrorKind readError = velt::xlsx::ReadErrorKind::None;
    std::string detail;     // the reader's or the database's own words
    std::int32_t rows = 0;  // rows staged
};

// Stages the worksheet "Sheet1" of the workbook at `path` in ApplMainTemp
// for subject `subjectId`: one row per sheet row, the columns found by the
// captions of row 1 (up to the first empty caption; the rightmost of equal
// captions wins; "No" and unknown captions are passed over), the rows down
// to the first empty cell under the leftmost "출원번호". Values are trimmed,
// blank ones stored as NULL; the four countries are the first two characters
// of their numbers; IPC lists go through NormaliseIpcList; kind names become
// codes again; inventors_country and fis stay NULL.
//
// All or nothing: ApplMainTemp is emptied and filled inside one unit of
// writes (a savepoint inside the caller's transaction), so every outcome
// but Staged leaves it as it was. Advances the progress bar.
ExcelImport ImportExcelSheet(std::int32_t subjectId, const std::string& path);

// The message of an outcome other than Staged (nothing for Staged).
void ShowExcelImportMessage(const ExcelImport& result);

// What was wrong, in Korean, for an outcome that refused the workbook or
// failed (CannotRead, NoSheet1, StagingFailed); empty for the others.
std::string ExcelImportRefusal(const ExcelImport& result);

}  // namespace velt::mgr::exchange
