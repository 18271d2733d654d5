// Writes a workbook of 20,000 rows by 28 columns in which every row has a
// text of about 1 KB and one of about 5 KB (an abstract and claims), then
// reads it back row by row. Prints the sizes, both times and the peak memory
// of the reading process. The workbook is written in a child process so that
// the writer's memory does not count against the reader.

#include "platform/xlsx/WorkbookReader.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <minizip/unzip.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kCols = 28;

// Appends whole copies of piece, so the result reaches at least the requested size and overshoots
// it by less than one piece. The size counts bytes, not characters, and a Hangul syllable takes
// three bytes in UTF-8. An empty piece would never end the loop.
std::string repeatTo(const std::string& piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

bool writeWorkbook(const std::string& path, int rows) {
    velt::xlsx::WorkbookWriter writer(path);
    auto sheet = writer.addSheet("Sheet1");
    writer.writeString(sheet, 0, 0, "No");
    for (int c = 1; c < kCols; ++c) writer.writeString(sheet, 0, c, "항목 " + std::to_string(c));
    // Both long texts are built once, outside the loop; each row adds only its number to them.
    const std::string abstractBase = repeatTo("본 발명은 반도체 소자의 제조 방법에 관한 것이다. ", 1000);
    const std::string claimsBase = repeatTo("기판 상에 게이트 절연막을 형성하는 단계를 포함하는 방법. ", 5000);
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        writer.writeNumber(sheet, r, 0, r);
        // Pads the row number to seven digits: row 57 gives "10-2004-0000057". The min keeps the
        // unsigned subtraction from wrapping once the number has more than seven digits.
        writer.writeString(sheet, r, 1, "10-2004-" + std::string(7 - std::min<std::size_t>(7, n.size()), '0') + n);
        writer.writeString(sheet, r, 2, "반도체 소자 및 그 제조 방법 " + n);
        // The day stays within 1 to 28, so it exists in any month: row 27 gives 28 and row 28
        // starts again at 1.
        writer.writeString(sheet, r, 3, "2004-03-" + std::to_string(1 + r % 28));
        writer.writeString(sheet, r, 4, abstractBase + n);  // distinct, so shared strings do not fold them
        writer.writeString(sheet, r, 5, claimsBase + n);
        // These short texts take at most 997 different values and so repeat across the sheet,
        // unlike the long ones: row 1, column 6 gives 37.
        for (int c = 6; c < kCols; ++c) writer.writeString(sheet, r, c, "값" + std::to_string((r * 31 + c) % 997));
    }
    if (!writer.close()) {
        std::fprintf(stderr, "writing failed: %s\n", writer.lastError().c_str());
        return false;
    }
    return true;
}

// VmHWM is the high-water mark of resident memory, given in kB. atol skips the blanks after the
// label and stops before the unit. The result is -1 when the line is absent.
long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Adds up the sizes recorded in the archive's directory without inflating an entry. An archive
// that does not open counts as 0.
unsigned long long uncompressedSize(const std::string& path) {
    unsigned long long total = 0;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
            total += info.uncompressed_size;
    }
    unzClose(zip);
    return total;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    // The process id keeps the files of simultaneous runs apart.
    const std::string path = (folder / ("velt_bench_read_" + std::to_string(::getpid()) + ".xlsx")).string();

    auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent. The result of writeWorkbook travels back as the exit status.
    if (child == 0) _exit(writeWorkbook(path, rows) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    const double writeSeconds = secondsSince(start);

    // The high-water mark never falls, so the figure for comparison has to be taken before the
    // reader opens the workbook.
    const long rssBefore = peakRssKb();
    start = std::chrono::steady_clock::now();
    velt::xlsx::WorkbookReader reader;
    if (!reader.open(path)) {
        std::fprintf(stderr, "open failed: %s\n", reader.error().message.c_str());
        return 1;
    }
    long long cells = 0, textBytes = 0, rowsRead = 0;
    const bool ok = reader.readSheet("Sheet1", [&](const velt::xlsx::SheetRow& row) {
        ++rowsRead;
        for (const auto& c : row.cells) {
            ++cells;
            textBytes += static_cast<long long>(c.text.size());
        }
        return true;
    });
    const double readSeconds = secondsSince(start);
    if (!ok) {
        std::fprintf(stderr, "read failed: %s\n", reader.error().message.c_str());
        return 1;
    }
    reader.close();

    const auto fileBytes = std::filesystem::file_size(path);
    const auto inflated = uncompressedSize(path);
    std::printf("workbook: %d rows x %d columns, %.1f MB on disk, %.1f MB uncompressed\n", rows, kCols,
                fileBytes / 1e6, inflated / 1e6);
    std::printf("write: %.2f s (child process)\n", writeSeconds);
    std::printf("read:  %.2f s, %lld rows, %lld cells, %.1f MB of text\n", readSeconds, rowsRead, cells,
                textBytes / 1e6);
    // Kilobytes are divided by 1024 here, while the file and text sizes above are in millions of
    // bytes.
    std::printf("peak RSS of the reading process: %.1f MB (%.1f MB before opening)\n", peakRssKb() / 1024.0,
                rssBefore / 1024.0);
    std::filesystem::remove(path);
    return 0;
}
