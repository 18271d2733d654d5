#include "datamgr/exchange/ExcelHandler.h"

#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/IpcNormalisation.h"
#include "datamgr/core/merge/StagingColumns.h"
#include "datamgr/exchange/ExchangeSheet.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Utf8.h"
#include "platform/win/HandedOffFiles.h"
#include "platform/win/Shell.h"
#include "platform/xlsx/WorkbookWriter.h"
#include "shared/HandedOffWorkbook.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace velt::mgr::exchange {

namespace {

Q_LOGGING_CATEGORY(lcExcel, "velt.datamgr.excel")

using velt::db::Variant;
using velt::xlsx::ReadErrorKind;

// Rows between two advances of the progress bar while rows are written or
// read; rows fetched from the working copy at a time.
constexpr int kRowsPerStep = 500;
// Cut cells named one by one in the message; the rest are counted.
constexpr std::size_t kCutCellsNamed = 10;

// The first `count` characters of a UTF-8 text (a malformed byte counts as
// one character).
std::string firstCharacters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += velt::text::readUtf8(text, pos).length;
    return std::string(text.substr(0, pos));
}

// The longest start of the text that a cell holds (kMaxCellChars UTF-16 code
// units), never ending inside a character. True when it had to be cut.
bool cutToCell(std::string& text) {
    if (text.size() <= velt::xlsx::WorkbookWriter::kMaxCellChars) return false;  // bytes >= code units
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto step = velt::text::readUtf8(text, pos);
        const std::size_t need = step.status == velt::text::Utf8Step::Status::Ok && step.codePoint > 0xFFFF ? 2 : 1;
        if (units + need > velt::xlsx::WorkbookWriter::kMaxCellChars) {
            text.resize(pos);
            return true;
        }
        units += need;
        pos += step.length;
    }
    return false;
}

// ------------------------------------------------------------ the export

std::string selectExportColumns() {
    std::string sql = "SELECT rowid";
    for (const ExchangeColumn& c : kExchangeColumns) sql += std::string(",") + c.column;
    return sql + " FROM ApplMainTemp ORDER BY appl_num, rowid";
}

struct SheetWriter {
    velt::xlsx::WorkbookWriter& writer;
    velt::xlsx::SheetHandle sheet;
    ExcelExport& result;

    bool fail() {
        result.failure = ExcelExport::Failure::CannotWrite;
        result.description = writer.lastError();
        return false;
    }

    bool captionRow() {
        velt::xlsx::CellFormat format;
        format.fontColor = kCaptionFontColor;
        format.solidFill = kCaptionFill;
        format.centred = true;
        const velt::xlsx::FormatHandle caption = writer.addFormat(format);
        if (!caption.valid()) return fail();
        if (!writer.setColumnWidth(sheet, 0, 0, kRowNumberWidth)) return fail();
        for (std::size_t c = 0; c < kExchangeColumns.size(); ++c) {
            const int col = static_cast<int>(c) + 1;
            if (!writer.setColumnWidth(sheet, col, col, kExchangeColumns[c].width)) return fail();
        }
        if (!writer.setRow(sheet, 0, kCaptionRowHeight, caption)) return fail();
        if (!writer.writeString(sheet, 0, 0, kRowNumberCaption, caption)) return fail();
        for (std::size_t c = 0; c < kExchangeColumns.size(); ++c) {
            if (!writer.writeString(sheet, 0, static_cast<int>(c) + 1, LoadResString(kExchangeColumns[c].captionId),
                                    caption))
                return fail();
        }
        return writer.writeNote(sheet, 0, 0, LoadResString(kSheetNoteId)) || fail();
    }

    // Patent n (from 1) in row n + 1 of the sheet, from the current row of
    // `rs` (rowid, then the columns of kExchangeColumns).
    bool patentRow(std::int32_t n, const velt::db::Recordset& rs) {
        const int row = static_cast<int>(n);
        if (!writer.setRow(sheet, row, kPatentRowHeight)) return fail();
        if (!writer.writeString(sheet, row, 0, std::to_string(n))) return fail();
        for (std::size_t k = 0; k < kExchangeColumns.size(); ++k) {
            std::string text = intake::textOf(rs.field(static_cast<int>(k) + 1));
            if (text.empty()) continue;
            // A leading "-" or "=" would make a spreadsheet read a number or
            // a formula when the cell is edited; the blank keeps it a text,
            // and the import trims it away again.
            if (text.front() == '-' || text.front() == '=') text.insert(text.begin(), ' ');
            if (cutToCell(text))
                result.cutCells.push_back({intake::textOf(rs.field(1)), kExchangeColumns[k].captionId});
            if (!writer.writeString(sheet, row, static_cast<int>(k) + 1, text)) return fail();
        }
        return true;
    }
};

// ------------------------------------------------------------ the import

// Where a value of the staged row comes from.
struct ColumnSource {
    std::optional<int> sheetColumn;  // the sheet column of its caption
};

// The captions the import recognises, each with its staging column.
std::vector<std::pair<std::string, std::size_t>> importCaptions() {
    std::vector<std::pair<std::string, std::size_t>> captions;
    // The export writes the applicants' countries under text 1323, whose
    // text is that of 1098, the one the import has always looked for.
    for (const ExchangeColumn& c : kExchangeColumns)
        captions.emplace_back(LoadResString(c.captionId), stagingColumnIndex(c.column));
    captions.emplace_back(LoadResString(kExpiryYearCaptionId), stagingColumnIndex("valid_thru"));
    return captions;
}

const std::map<std::string, std::string>& kindCodesByName() {
    static const std::map<std::string, std::string> codes = [] {
        std::map<std::string, std::string> m;
        for (const PatentKind& kind : kPatentKinds) m.emplace(LoadResString(kind.nameId), kind.code);
        return m;
    }();
    return codes;
}

class SheetStager {
public:
    explicit SheetStager(std::int32_t subjectId) : m_subjectId(subjectId) {}

    // Row callback of the reader: false ends the reading.
    bool onRow(const velt::xlsx::SheetRow& row) {
        try {
            return m_haveCaptions ? dataRow(row) : captionRow(row);
        } catch (const std::exception& e) {
            m_dbError = ErrorReason(e);
            return false;
        }
    }

    bool sawCaptions() const { return m_haveCaptions; }
    bool foundApplNum() const { return m_countColumn.has_value(); }
    std::int32_t rows() const { return m_rows; }
    const std::optional<std::string>& dbError() const { return m_dbError; }

private:
    bool captionRow(const velt::xlsx::SheetRow& row) {
        m_haveCaptions = true;
        // A first row below row 1 means an empty caption row.
        if (row.row != 0) return false;
        const std::string applNumCaption = LoadResString(1083);
        const auto captions = importCaptions();
        for (int col = 0;; ++col) {
            const std::string_view caption = row.text(col);
            if (caption.empty()) break;
            if (caption == applNumCaption && !m_countColumn) m_countColumn = col;
            for (const auto& [text, index] : captions) {
                if (caption == text) m_sources[index].sheetColumn = col;  // the rightmost one wins
            }
        }
        if (!m_countColumn) return false;
        StepProgressBy(20);
        return true;
    }

    bool dataRow(const velt::xlsx::SheetRow& row) {
        // The data end at the first empty cell under the leftmost 출원번호:
        // a row the reader skipped was empty.
        if (row.row != m_rows + 1 || row.text(*m_countColumn).empty()) return false;
        if (m_rows == 0) begin();
        stage(row);
        ++m_rows;
        if (m_rows % kRowsPerStep == 0) StepProgressBy(20);
        return true;
    }

    void begin() {
        StepProgressBy(20);
        StepProgress();
        intake::exec("DELETE FROM ApplMainTemp");
        m_rootId = GetRootId(m_subjectId);
        StepProgress();
    }

    std::string_view cell(const velt::xlsx::SheetRow& row, const char* column) {
        const auto& source = m_sources[stagingColumnIndex(column)];
        return source.sheetColumn ? row.text(*source.sheetColumn) : std::string_view();
    }

    void stage(const velt::xlsx::SheetRow& row) {
        velt::db::Params values(kStagingColumnCount);
        for (std::size_t i = 0; i < kStagingColumnCount; ++i) {
            if (m_sources[i].sheetColumn)
                values[i] = SqlQuote(Variant(row.text(*m_sources[i].sheetColumn)));
            else
                values[i] = Variant::null();
        }
        values[stagingColumnIndex("root_id")] = Variant(m_rootId);
        values[stagingColumnIndex("subject_id")] = Variant(m_subjectId);
        // The countries are the first two characters of the numbers as the
        // cells hold them, blanks included; the quoting then trims them.
        static constexpr std::array<std::pair<const char*, const char*>, 4> kCountries = {{
            {"appl_num", "appl_country"},
            {"public_num", "public_country"},
            {"anno_num", "anno_country"},
            {"reg_num", "reg_country"},
        }};
        for (const auto& [number, country] : kCountries)
            values[stagingColumnIndex(country)] = SqlQuote(Variant(firstCharacters(cell(row, number), 2)));

        const std::string_view ipc = cell(row, "ipc");
        if (!ipc.empty()) {
            std::string normal;
            intake::NormaliseIpcList(ipc, normal);
            values[stagingColumnIndex("ipc")] = SqlQuote(Variant(normal));
        }
        Variant& kind = values[stagingColumnIndex("patent_class")];
        if (kind.isText()) {
            const auto it = kindCodesByName().find(kind.toString());
            if (it != kindCodesByName().end()) kind = Variant(it->second);
        }
        intake::exec(stagingInsertSql(), values);
    }

    std::int32_t m_subjectId;
    std::int32_t m_rootId = 0;
    bool m_haveCaptions = false;
    std::optional<int> m_countColumn;
    std::array<ColumnSource, kStagingColumnCount> m_sources{};
    std::int32_t m_rows = 0;
    std::optional<std::string> m_dbError;
};

std::string readErrorText(ReadErrorKind kind) {
    switch (kind) {
        case ReadErrorKind::CannotOpen:
            return "파일을 열 수 없습니다.";
        case ReadErrorKind::NotWorkbook:
            return "엑셀 통합 문서(.xlsx, .xls)가 아닙니다.";
        case ReadErrorKind::Damaged:
            return "파일이 손상되었습니다.";
        case ReadErrorKind::Encrypted:
            return "암호로 보호된 통합 문서는 읽을 수 없습니다.";
        case ReadErrorKind::Unsupported:
            return "이 형식의 파일은 읽을 수 없습니다. 엑셀 통합 문서(.xlsx, .xls)로 저장하여 주십시요.";
        case ReadErrorKind::TooManyRows:
            return "시트의 행이 파일 형식의 한도를 넘습니다.";
        case ReadErrorKind::TooLarge:
            return "통합 문서가 너무 크거나 셀의 내용이 너무 깁니다.";
        case ReadErrorKind::SheetMissing:
        case ReadErrorKind::None:
            break;
    }
    return {};
}

ExcelImport failed(ExcelImport::Outcome outcome, std::int16_t result, std::string detail,
                   ReadErrorKind kind = ReadErrorKind::None) {
    ExcelImport r;
    r.outcome = outcome;
    r.result = result;
    r.readError = kind;
    r.detail = std::move(detail);
    return r;
}

}  // namespace

// ------------------------------------------------------------ export

void NameKindsInTemp() {
    for (const PatentKind& kind : kPatentKinds)
        intake::exec("UPDATE ApplMainTemp SET patent_class = ? WHERE patent_class = ?",
                     {SqlQuote(Variant(LoadResString(kind.nameId))), Variant(std::string(kind.code))});
}

ExcelExport WriteExchangeWorkbook(const std::string& path) {
    ExcelExport result;
    velt::xlsx::WriterOptions options;
    options.streamRows = true;
    velt::xlsx::WorkbookWriter writer(path, options);
    const velt::xlsx::SheetHandle sheet = writer.addSheet(kExchangeSheetName);
    if (!sheet.valid()) {
        // The workbook's new file could not be made beside the path: the
        // file cannot be written, and the writer says why.
        result.failure = ExcelExport::Failure::CannotWrite;
        result.description = writer.lastError();
        return result;
    }
    SheetWriter out{writer, sheet, result};
    try {
        // The rows pass from one forward-only read straight into the sheet,
        // so a large subject never sits in memory whole; the count first,
        // for the sheet's limit.
        const std::int64_t rows = intake::scalar("SELECT count(*) FROM ApplMainTemp").toInt64();
        if (rows >= velt::xlsx::WorkbookWriter::kMaxRows) {
            result.failure = ExcelExport::Failure::CannotWrite;
            result.description = "시트 하나에 들어가는 행(" + std::to_string(velt::xlsx::WorkbookWriter::kMaxRows - 1) +
                                 "건)보다 특허가 많습니다.";
            return result;
        }
        if (!out.captionRow()) return result;

        std::int32_t n = 0;
        velt::db::Recordset rs;
        intake::openRows(rs, selectExportColumns(), {}, velt::db::CursorType::ForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            if (!out.patentRow(++n, rs)) return result;
            if (n % kRowsPerStep == 0) StepProgressBy(20);
        }
        result.rows = n;
    } catch (const std::exception& e) {
        // The sheet's own failures are answered above: what throws here is
        // the reading of the working copy.
        result.failure = ExcelExport::Failure::CannotRead;
        result.description = ErrorReason(e);
        return result;
    }
    if (!writer.close()) {
        result.failure = ExcelExport::Failure::CannotWrite;
        result.description = writer.lastError();
        return result;
    }
    result.path = path;
    return result;
}

ExcelExport ExportSubjectToExcel() {
    // A new file in a folder of the program's own that only the user may
    // enter, so that no other user can read the patents or put a file in
    // its place; the file itself gets the user's usual mode, so that a copy
    // of it elsewhere is as readable as the user's other files.
    std::string why;
    const std::string path = velt::win::newHandedOffFile("VELT_", ".xlsx", &why);
    if (path.empty()) {
        ExcelExport result;
        result.failure = ExcelExport::Failure::CannotStart;
        result.description = why;
        return result;
    }
    ExcelExport result = WriteExchangeWorkbook(path);
    if (!result) {
        qCWarning(lcExcel) << "export to" << path.c_str() << "failed:" << result.description.c_str();
        velt::win::removeUnhandedFile(path);
        result.path.clear();
        return result;
    }
    // The spreadsheet program gets it; it goes when the program ends.
    velt::win::registerHandedOffFile(path);
    return result;
}

void ShowExcelExport(const ExcelExport& result) {
    using namespace velt::forms;
    switch (result.failure) {
        case ExcelExport::Failure::CannotStart:
            MsgBox("Excel로 내보낼 파일을 만들 수 없습니다.\n" + result.description, vbCritical + vbOKOnly,
                   kMessageTitle);
            return;
        case ExcelExport::Failure::CannotRead:
            MsgBox("Excel로 내보낼 특허를 데이터베이스에서 읽지 못했습니다.\n" + result.description,
                   vbCritical + vbOKOnly, kMessageTitle);
            return;
        case ExcelExport::Failure::CannotWrite:
            MsgBox("Excel 파일을 쓸 수 없습니다.\n" + result.description, vbCritical + vbOKOnly, kMessageTitle);
            return;
        case ExcelExport::Failure::None:
            break;
    }
    // No program opens workbooks here (no opener starts, or the desktop's
    // opener ends finding none): the file, removed when the program ends,
    // can still be kept under a name of the user's (on a share that can
    // only be read, the one way to take the patents out).
    const auto offerToKeep = [path = result.path] { velt::workbook::offerToKeepHandedOffWorkbook(path); };
    if (!velt::win::openWithDefaultProgram(result.path, offerToKeep)) offerToKeep();
    if (!result.cutCells.empty()) {
        std::string text = "셀 한 칸에 들어가는 32,767자를 넘는 내용은 잘라서 보냈습니다.";
        for (std::size_t i = 0; i < result.cutCells.size() && i < kCutCellsNamed; ++i)
            text += "\n" + result.cutCells[i].applNum + " - " + LoadResString(result.cutCells[i].captionId);
        if (result.cutCells.size() > kCutCellsNamed)
            text += "\n외 " + std::to_string(result.cutCells.size() - kCutCellsNamed) + "건";
        MsgBox(text, vbInformation + vbOKOnly, kMessageTitle);
    }
}

// ------------------------------------------------------------ import

ExcelImport ImportExcelSheet(std::int32_t subjectId, const std::string& path) {
    velt::xlsx::WorkbookReader reader;
    if (!reader.open(path)) {
        qCWarning(lcExcel) << "cannot read" << path.c_str() << ":" << reader.error().message.c_str();
        return failed(ExcelImport::Outcome::CannotRead, -1, reader.error().message, reader.error().kind);
    }
    SheetStager stager(subjectId);
    std::int32_t staged = 0;
    try {
        EnsureDatabase();
        WorkScope scope(intake::connection());
        const bool read =
            reader.readSheet(kExchangeSheetName, [&](const velt::xlsx::SheetRow& row) { return stager.onRow(row); });
        if (!read) {
            const velt::xlsx::ReadError& error = reader.error();
            qCWarning(lcExcel) << "cannot read" << path.c_str() << ":" << error.message.c_str();
            if (error.kind == ReadErrorKind::SheetMissing)
                return failed(ExcelImport::Outcome::NoSheet1, -1, error.message, error.kind);
            return failed(ExcelImport::Outcome::CannotRead, -1, error.message, error.kind);
        }
        if (stager.dbError()) return failed(ExcelImport::Outcome::StagingFailed, -1, *stager.dbError());
        if (!stager.foundApplNum()) return failed(ExcelImport::Outcome::NoApplNumColumn, 0, {});
        if (stager.rows() == 0) return failed(ExcelImport::Outcome::NoRows, 0, {});
        StepProgress();
        scope.commit();
        staged = stager.rows();
    } catch (const std::exception& e) {
        return failed(ExcelImport::Outcome::StagingFailed, -1, ErrorReason(e));
    }
    ExcelImport result;
    result.rows = staged;
    return result;
}

namespace {

// The first line of every refusal of a file the import cannot read.
constexpr const char* kCannotReadFile = "선택한 파일을 불러올 수 없습니다.";

}  // namespace

std::string ExcelImportRefusal(const ExcelImport& result) {
    switch (result.outcome) {
        case ExcelImport::Outcome::CannotRead: {
            // The reader's reason is a Korean sentence of its own.
            std::string text = std::string(kCannotReadFile) + "\n" + readErrorText(result.readError);
            if (!result.detail.empty()) text += "\n" + result.detail;
            return text;
        }
        case ExcelImport::Outcome::NoSheet1:
            return std::string(kCannotReadFile) +
                   "\n통합 문서에 \"Sheet1\" 시트가 없습니다. 불러올 자료는 \"Sheet1\" 시트에서만 읽습니다.";
        case ExcelImport::Outcome::StagingFailed:
            return "엑셀 파일의 데이터를 가져오지 못했습니다. 아무것도 바뀌지 않았습니다.\n" + result.detail;
        case ExcelImport::Outcome::Staged:
        case ExcelImport::Outcome::NoApplNumColumn:
        case ExcelImport::Outcome::NoRows:
            break;
    }
    return {};
}

void ShowExcelImportMessage(const ExcelImport& result) {
    using namespace velt::forms;
    switch (result.outcome) {
        case ExcelImport::Outcome::Staged:
            return;
        case ExcelImport::Outcome::CannotRead:
        case ExcelImport::Outcome::NoSheet1:
        case ExcelImport::Outcome::StagingFailed:
            MsgBox(ExcelImportRefusal(result), vbCritical + vbOKOnly, kMessageTitle);
            return;
        case ExcelImport::Outcome::NoApplNumColumn: {
            std::string text = LoadResString(1303);
            const std::size_t at = text.find("%s");
            if (at != std::string::npos) text.replace(at, 2, LoadResString(1083));
            MsgBox(text, vbInformation + vbOKOnly, kMessageTitle);
            return;
        }
        case ExcelImport::Outcome::NoRows:
            MsgBox(LoadResString(1304), vbInformation + vbOKOnly, kMessageTitle);
            return;
    }
}

}  // namespace velt::mgr::exchange
