// Reads two legacy workbooks (.xls) of the same size, some 16 MB, row by
// row, each in a process of its own:
//
//   ordinary     patents as rows: a running number, the application number,
//                the title, the filing date and an abstract of some 500
//                Korean characters, the texts in the shared-string table,
//                each row's its own;
//   one string   one shared string of 32,767 Korean characters (the longest
//                a cell holds) named by LABELSST cells of 14 bytes each,
//                20 to a row, filling the file.
//
// The second once took time in the cells times the string's length (117 s
// for 16 MB); it must read within a few times the first. Every cell handed
// over is checked against what was written: the ordinary workbook's text by
// text, the long string's by its bytes once and then by where the reader
// hands it over (the same place for every cell, the reader's one copy). As
// the floor, the file's bytes are read plainly in the same run. Prints the
// sizes, the times, the cells and the peak memory of each reading process.
// Load on the machine shows in the times: run pinned to idle cores.

#include "fuzz/LegacyWorkbook.h"
#include "platform/xlsx/WorkbookReader.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace velt::fuzz;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long rssKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// UTF-8 of a text without surrogates.
std::string utf8Of(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The ordinary workbook's texts, by row (from 1) and column (1 to 4; column 0
// is the row's number).
std::u16string hangul(std::size_t count, std::size_t seed) {
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i) s += (i % 7 == 6) ? u' ' : char16_t(0xAC00 + (seed * 31 + i * 17) % 11172);
    return s;
}
std::u16string ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}
std::u16string ordinaryText(std::size_t row, int col) {
    switch (col) {
        case 1:
            return ascii("10-2004-" + std::to_string(1000000 + row));
        case 2:
            return hangul(40, row);
        case 3:
            return ascii("2004-03-" + std::to_string(10 + row % 19));
        default:
            return hangul(500, row + 7);
    }
}

constexpr std::size_t kOrdinaryColumns = 5;
constexpr std::size_t kStringColumns = 20;

// The ordinary workbook of about `bytes` bytes: its rows.
std::size_t ordinaryRows(std::size_t bytes) {
    return bytes / (3 + 2 * (18 + 40 + 500) + 3 * 10 + 4 * 14 + 18);
}

std::string ordinaryWorkbook(std::size_t bytes) {
    const std::size_t rows = ordinaryRows(bytes);
    std::vector<std::u16string> strings{u"번호", u"출원번호", u"발명의 명칭", u"출원일", u"요약"};
    std::string cells;
    for (unsigned c = 0; c < kOrdinaryColumns; ++c) cells += labelSst(0, c, c);
    for (std::size_t r = 1; r <= rows; ++r) {
        cells += number(unsigned(r), 0, double(r));
        for (int c = 1; c < int(kOrdinaryColumns); ++c) {
            cells += labelSst(unsigned(r), unsigned(c), std::uint32_t(strings.size()));
            strings.push_back(ordinaryText(r, c));
        }
    }
    LegacyStream legacy;
    legacy.globals = sharedStringTable(strings);
    legacy.sheets.push_back({"Sheet1", cells});
    return compoundFile(legacy.stream());
}

const std::u16string& longString() {
    static const std::u16string text(32767, u'가');
    return text;
}

std::size_t stringCells(std::size_t bytes) {
    const std::size_t cells = (bytes - 2 * longString().size()) / 14;
    return std::min(cells / kStringColumns, std::size_t(velt::xlsx::kXlsMaxRows)) * kStringColumns;
}

std::string stringWorkbook(std::size_t bytes) {
    const std::size_t cells = stringCells(bytes);
    std::string records;
    records.reserve(cells * 14);
    for (std::size_t i = 0; i < cells; ++i)
        records += labelSst(unsigned(i / kStringColumns), unsigned(i % kStringColumns), 0);
    LegacyStream legacy;
    legacy.globals = sharedStringTable({longString()});
    legacy.sheets.push_back({"Sheet1", records});
    return compoundFile(legacy.stream());
}

struct Reading {
    bool ok = false;
    double seconds = 0;
    long long rows = 0, cells = 0, wrong = 0;
    double textBytes = 0;  // handed over
    long rssBeforeKb = 0, rssPeakKb = 0;
};

// Reads the workbook in a child process: once timed, handing the cells
// over to a callback that counts them, then once more checking every cell.
Reading readInChild(const std::string& path, bool ordinary) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Reading out;
        out.rssBeforeKb = rssKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        {
            velt::xlsx::WorkbookReader reader;
            out.ok = reader.open(path) && reader.readSheet("Sheet1", [&](const velt::xlsx::SheetRow& row) {
                ++out.rows;
                for (const auto& cell : row.cells) {
                    ++out.cells;
                    out.textBytes += double(cell.text.size());
                }
                return true;
            });
            if (!out.ok) std::fprintf(stderr, "reading %s failed: %s\n", path.c_str(), reader.error().message.c_str());
        }
        out.seconds = secondsSince(start);
        out.rssPeakKb = rssKb("VmHWM:");

        const std::string expectedLong = utf8Of(longString());
        const char* longAt = nullptr;
        velt::xlsx::WorkbookReader reader;
        long long checked = 0;
        if (reader.open(path))
            reader.readSheet("Sheet1", [&](const velt::xlsx::SheetRow& row) {
                for (const auto& cell : row.cells) {
                    ++checked;
                    if (!ordinary) {
                        if (!longAt && cell.text == expectedLong) longAt = cell.text.data();
                        out.wrong += cell.text.data() != longAt || cell.text.size() != expectedLong.size();
                    } else if (row.row == 0) {
                        out.wrong += cell.text.empty();
                    } else if (cell.column == 0) {
                        out.wrong += cell.text != std::to_string(row.row);
                    } else {
                        out.wrong += cell.text != utf8Of(ordinaryText(std::size_t(row.row), cell.column));
                    }
                }
                return true;
            });
        out.wrong += checked != out.cells;
        if (write(fds[1], &out, sizeof out) != ssize_t(sizeof out)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Reading out;
    if (read(fds[0], &out, sizeof out) != ssize_t(sizeof out)) out = {};
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return out;
}

// Writes the workbook in a child process, so that the writer's memory does
// not count against the readers.
bool writeInChild(const std::string& path, bool ordinary, std::size_t bytes) {
    const pid_t child = fork();
    if (child == 0) {
        const std::string file = ordinary ? ordinaryWorkbook(bytes) : stringWorkbook(bytes);
        std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double plainRead(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    unsigned long long sum = 0;
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); i += 4096)
            sum += static_cast<unsigned char>(buffer[std::size_t(i)]);
        if (!in) break;
    }
    const double seconds = secondsSince(start);
    if (sum == 1) std::printf(" ");
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::size_t(std::atoi(argv[1])) : 16;
    const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    const std::size_t bytes = megabytes << 20;
    const std::string tag = std::to_string(getpid());
    const std::string ordinaryPath = (folder / ("velt_bench_ordinary_" + tag + ".xls")).string();
    const std::string stringPath = (folder / ("velt_bench_one_string_" + tag + ".xls")).string();
    if (!writeInChild(ordinaryPath, true, bytes) || !writeInChild(stringPath, false, bytes)) return 1;

    const Reading ordinary = readInChild(ordinaryPath, true);
    const Reading string = readInChild(stringPath, false);
    const double plainOrdinary = plainRead(ordinaryPath);
    const double plainString = plainRead(stringPath);

    auto show = [](const char* name, const std::string& path, const Reading& r, double plain) {
        std::printf(
            "%-12s %6.1f MB  read %6.3f s (plain read of the bytes %.3f s)  %lld rows, %lld cells, "
            "%.1f MB of text handed over, %lld cells differ; peak RSS %.1f MB (%.1f MB before opening)%s\n",
            name, double(std::filesystem::file_size(path)) / 1e6, r.seconds, plain, r.rows, r.cells, r.textBytes / 1e6,
            r.wrong, double(r.rssPeakKb) / 1024, double(r.rssBeforeKb) / 1024, r.ok ? "" : "  READING FAILED");
    };
    show("ordinary", ordinaryPath, ordinary, plainOrdinary);
    show("one string", stringPath, string, plainString);
    std::printf("one string / ordinary: %.2f times the time\n", string.seconds / ordinary.seconds);
    std::filesystem::remove(ordinaryPath);
    std::filesystem::remove(stringPath);
    const bool sound = ordinary.ok && string.ok && ordinary.wrong == 0 && string.wrong == 0 &&
                       ordinary.cells == (long long)(kOrdinaryColumns * (ordinaryRows(bytes) + 1)) &&
                       string.cells == (long long)stringCells(bytes);
    return sound ? 0 : 1;
}
