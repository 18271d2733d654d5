// The .xls decoder on any workbook stream: the input is the stream of BIFF
// records, put into a sound compound file (LegacyWorkbook.h) so that every
// input reaches the records instead of stopping at the container's checks,
// as the xls target's inputs mostly do. Every sheet is read to its end (the
// first kSheetsRead of a workbook that lists more), and the heap the reader
// held at its peak must stay within the decoder's bound for the file
// (WorkbookReader.h): a flood of records that makes it hold more aborts.
// Seeds: the streams of the hand-made workbooks (tests/data/fuzz/xls_stream,
// make_legacy.py).

#include "fuzz/FuzzSupport.h"
#include "fuzz/HeapPeak.h"
#include "fuzz/LegacyWorkbook.h"
#include "platform/xlsx/WorkbookReader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Sheets are looked up by name, each lookup going through the list: reading
// every sheet of a flood of sheet records would take time in the square of
// their number, which is the caller's doing, not the decoder's.
constexpr std::size_t kSheetsRead = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The container holds a stream of some 6.9 MB at most, more than the
    // fuzzer's inputs.
    if (size > 6 * 1024 * 1024) return 0;
    const std::string file = velt::fuzz::compoundFile(velt::fuzz::bytesOf(data, size));
    const auto path = velt::fuzz::writeFile("fuzz.xls", file);
    velt::xlsx::ReadLimits limits;
    limits.maxSharedStrings = 100000;
    limits.maxSharedStringBytes = 16 << 20;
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
                    for (std::size_t i = 0; i < row.cells.size(); ++i)
                        if (row.cells[i].text.empty() || (i > 0 && row.cells[i].column <= row.cells[i - 1].column))
                            std::abort();
                    last = row.row;
                    return true;
                });
                if (!ok && reader.error().message.empty()) std::abort();
            }
        }
    }
    const std::size_t bound = velt::xlsx::kXlsPeakPerFileByte * file.size() + velt::xlsx::kXlsPeakAllowance;
    if (peak.bytes() > bound) {
        std::fprintf(stderr, "xls_stream: the reader held %zu bytes for a file of %zu bytes (bound %zu)\n",
                     peak.bytes(), file.size(), bound);
        std::abort();
    }
    return 0;
}
