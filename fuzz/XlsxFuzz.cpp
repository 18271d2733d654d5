// The workbook reader on any file: .xlsx (a zip) and .xls (a compound file)
// alike, by the file's first bytes. Every sheet is read to its end (the
// first kSheetsRead of a workbook that lists more). For a compound file the
// heap the reader held at its peak must stay within the .xls decoder's bound
// (WorkbookReader.h): an input that makes it hold more aborts. (A zip has no
// such bound: its entries may inflate up to the limits below.)

#include "fuzz/FuzzSupport.h"
#include "fuzz/HeapPeak.h"
#include "platform/xlsx/WorkbookReader.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Sheets are looked up by name, each lookup going through the list: reading
// every sheet of a flood of sheet records would take time in the square of
// their number, which is the caller's doing, not the reader's.
constexpr std::size_t kSheetsRead = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = velt::fuzz::writeFile(WORKBOOK_NAME, velt::fuzz::bytesOf(data, size));
    // Limits small enough that one input cannot take the fuzzer's memory.
    velt::xlsx::ReadLimits limits;
    limits.maxSharedStrings = 100000;
    limits.maxSharedStringBytes = 16 << 20;
    limits.maxPartBytes = 64 << 20;
    limits.maxTokenBytes = 1 << 20;
    const bool compound = velt::xlsx::sniffFileKind(path.string()) == velt::xlsx::FileKind::CompoundFile;
    const velt::fuzz::HeapPeak peak;
    {
        velt::xlsx::WorkbookReader reader(limits);
        if (!reader.open(path.string())) {
            if (reader.error().message.empty()) std::abort();
        } else {
            const auto& names = reader.sheetNames();
            for (std::size_t s = 0; s < names.size() && s < kSheetsRead; ++s) {
                int last = -1;
                const bool ok = reader.readSheet(names[s], [&](const velt::xlsx::SheetRow& row) {
                    if (row.row <= last || row.cells.empty()) std::abort();
                    last = row.row;
                    return true;
                });
                if (!ok && reader.error().message.empty()) std::abort();
            }
        }
    }
    const std::size_t bound = velt::xlsx::kXlsPeakPerFileByte * size + velt::xlsx::kXlsPeakAllowance;
    if (compound && peak.bytes() > bound) {
        std::fprintf(stderr, "xls: the reader held %zu bytes for a file of %zu bytes (bound %zu)\n", peak.bytes(), size,
                     bound);
        std::abort();
    }
    return 0;
}
