// The workbook reader on any file: .xlsx (a zip) and .xls (a compound file)
// alike, by the file's first bytes. Every sheet is read to its end.

#include "fuzz/FuzzSupport.h"
#include "platform/xlsx/WorkbookReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = velt::fuzz::writeFile(WORKBOOK_NAME, velt::fuzz::bytesOf(data, size));
    // Limits small enough that one input cannot take the fuzzer's memory.
    velt::xlsx::ReadLimits limits;
    limits.maxSharedStrings = 100000;
    limits.maxSharedStringBytes = 16 << 20;
    limits.maxPartBytes = 64 << 20;
    limits.maxTokenBytes = 1 << 20;
    velt::xlsx::WorkbookReader reader(limits);
    if (!reader.open(path.string())) {
        if (reader.error().message.empty()) std::abort();
        return 0;
    }
    for (const std::string& sheet : reader.sheetNames()) {
        int last = -1;
        const bool ok = reader.readSheet(sheet, [&](const velt::xlsx::SheetRow& row) {
            if (row.row <= last || row.cells.empty()) std::abort();
            last = row.row;
            return true;
        });
        if (!ok && reader.error().message.empty()) std::abort();
    }
    return 0;
}
