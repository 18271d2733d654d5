/*
 * Opens a workbook by its leading bytes rather than its extension, then leaves the parsing to a
 * format-specific source held in m_source. A successful open() must come before readSheet(), which
 * turns a sheet name into an index and passes the row callback on to the source. While no source
 * is held, the accessors return neutral values and readSheet() fails. Failures end up in m_error,
 * with the file name put in front of the source's own words.
 */
#include "platform/xlsx/WorkbookReader.h"

#include "platform/text/AsciiCase.h"
#include "platform/xlsx/WorkbookSource.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

namespace velt::xlsx {

namespace {
// Worded to stand alone in open() and to finish the sentence that readSheet() begins.
const char* const kOutOfMemory = "메모리가 부족합니다.";
}  // namespace

// The binary search relies on cells ascending by column. With cells in columns 0, 2 and 5, asking
// for 3 lands on 5, which doesn't match, so the result is an empty view.
std::string_view SheetRow::text(int column) const {
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const SheetCell& c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? it->text : std::string_view();
}

FileKind sniffFileKind(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return FileKind::Unreadable;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return FileKind::Unreadable;
    unsigned char head[8] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char kOle[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (n == 8 && std::memcmp(head, kOle, 8) == 0) return FileKind::CompoundFile;
    // A local file header, or the end record of an empty archive.
    if (n >= 4 && head[0] == 'P' && head[1] == 'K' &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
        return FileKind::Zip;
    return FileKind::Other;
}

WorkbookReader::WorkbookReader(ReadLimits limits) : m_limits(limits) {}
// Defined here because unique_ptr needs the complete WorkbookSource to delete it.
WorkbookReader::~WorkbookReader() = default;

void WorkbookReader::close() {
    m_source.reset();
    m_error = {};
    m_fileName.clear();
}

bool WorkbookReader::open(const std::string& path) {
    close();
    const std::string file = std::filesystem::path(path).filename().string();
    // The full sentence is built before setError() stores it, so why may refer to m_error.message
    // itself.
    auto fail = [&](ReadErrorKind kind, const std::string& why) {
        m_source.reset();
        return setError(&m_error, kind, "\"" + file + "\" 파일을 통합 문서로 읽을 수 없습니다. " + why);
    };
    const FileKind kind = sniffFileKind(path);
    switch (kind) {
        case FileKind::Unreadable: {
            // Taken before the filesystem calls below, which may change errno; a zero is reported
            // as EIO.
            const int err = errno;
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) return fail(ReadErrorKind::CannotOpen, "파일이 없습니다.");
            if (std::filesystem::is_directory(path, ec)) return fail(ReadErrorKind::CannotOpen, "폴더입니다.");
            if (err == EACCES || err == EPERM) return fail(ReadErrorKind::CannotOpen, "파일을 읽을 권한이 없습니다.");
            return fail(ReadErrorKind::CannotOpen,
                        std::string("파일을 열 수 없습니다. (") + std::strerror(err ? err : EIO) + ")");
        }
        case FileKind::Zip:
        case FileKind::CompoundFile:
            // The readers hold a few times the file's size at most; a machine
            // that has not even that refuses the file instead of ending the
            // program.
            try {
                m_source = kind == FileKind::Zip ? openXlsx(path, m_limits, &m_error) : openXls(path, m_limits, &m_error);
            } catch (const std::bad_alloc&) {
                return fail(ReadErrorKind::TooLarge, kOutOfMemory);
            }
            break;
        case FileKind::Other: {
            // The extension only picks the error here; the file is refused whatever its name.
            const std::string ext = text::asciiLower(std::filesystem::path(path).extension().string());
            if (ext == ".csv" || ext == ".tsv" || ext == ".txt")
                return fail(ReadErrorKind::Unsupported, "통합 문서가 아닌 텍스트(CSV) 파일입니다.");
            if (ext == ".xlsb" || ext == ".ods")
                return fail(ReadErrorKind::Damaged, ext + " 파일이어야 할 압축 파일이 아닙니다.");
            return fail(ReadErrorKind::NotWorkbook, ".xlsx 통합 문서도 .xls 통합 문서도 아닙니다.");
        }
    }
    // Keeps the kind the source reported and adds the file name to its message.
    if (!m_source) return fail(m_error.kind, m_error.message);
    m_fileName = file;
    return true;
}

WorkbookFormat WorkbookReader::format() const { return m_source ? m_source->format() : WorkbookFormat::None; }

const std::vector<std::string>& WorkbookReader::sheetNames() const {
    // Static, so the returned reference outlives the call.
    static const std::vector<std::string> kNone;
    return m_source ? m_source->sheetNames() : kNone;
}

bool WorkbookReader::uses1904Dates() const { return m_source && m_source->uses1904Dates(); }

bool WorkbookReader::readSheet(const std::string& name, const RowCallback& onRow) {
    m_error = {};
    if (!m_source) return setError(&m_error, ReadErrorKind::CannotOpen, "열린 통합 문서가 없습니다.");
    const auto& names = m_source->sheetNames();
    // names.size() means "not found yet" and ends both loops. With sheets "Data" and "data",
    // asking for "data" gives 1 from the exact pass, and the second pass never runs; asking for
    // "DATA" gives 0, the first match in workbook order.
    std::size_t index = names.size();
    for (std::size_t i = 0; i < names.size() && index == names.size(); ++i)
        if (names[i] == name) index = i;
    // QString compares case by Unicode characters, not by UTF-8 bytes.
    const QString wanted = QString::fromStdString(name);
    for (std::size_t i = 0; i < names.size() && index == names.size(); ++i)
        if (QString::fromStdString(names[i]).compare(wanted, Qt::CaseInsensitive) == 0) index = i;
    const std::string inFile = "\"" + m_fileName + "\" 파일";
    if (index == names.size())
        return setError(&m_error, ReadErrorKind::SheetMissing, inFile + "에 \"" + name + "\" 시트가 없습니다.");
    bool read = false;
    try {
        // names refers into m_source, so onRow must not close or reopen this reader.
        read = m_source->readSheet(index, onRow, &m_error);
    } catch (const std::bad_alloc&) {
        setError(&m_error, ReadErrorKind::TooLarge, "시트 \"" + names[index] + "\"을(를) 읽을 " + kOutOfMemory);
    }
    // The sources name the sheet and the cell; the file is named here.
    if (!read) m_error.message = inFile + "의 " + m_error.message;
    return read;
}

}  // namespace velt::xlsx
