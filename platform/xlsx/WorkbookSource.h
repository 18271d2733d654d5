#pragma once
// The two workbook formats behind WorkbookReader. Internal to platform/xlsx.

#include "platform/xlsx/WorkbookReader.h"

namespace velt::xlsx {

class WorkbookSource {
public:
    virtual ~WorkbookSource() = default;
    virtual WorkbookFormat format() const = 0;
    const std::vector<std::string>& sheetNames() const { return m_sheetNames; }
    bool uses1904Dates() const { return m_date1904; }
    // Reads the sheet at the index of sheetNames(); fills *error on failure.
    virtual bool readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) = 0;

protected:
    std::vector<std::string> m_sheetNames;
    bool m_date1904 = false;
};

// Each returns null with *error filled when the file cannot be opened.
std::unique_ptr<WorkbookSource> openXlsx(const std::string& path, const ReadLimits& limits, ReadError* error);
std::unique_ptr<WorkbookSource> openXls(const std::string& path, const ReadLimits& limits, ReadError* error);

inline bool setError(ReadError* error, ReadErrorKind kind, std::string message) {
    error->kind = kind;
    error->message = std::move(message);
    return false;
}

}  // namespace velt::xlsx
