// Cleans pages of 50 KB, 200 KB and about 1 MB (the most a fetch reads) in
// which table cells carry attributes that make most tags distinct (as
// generated detail pages do), and times CHttpFetchWnd::CleanPage on each.
// The baseline is one plain pass over the page that drops line ends and
// everything from "<" to the next ">", which gives the same text on these
// pages (checked); the ratio of the two stays the same as the page grows
// when the cleaning is linear. Prints one line per size.
//   bench_page_clean [distinct tags]

#include "agent/engine/CHttpFetchWnd.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string makePage(std::size_t bytes, int distinct) {
    std::string page = "<html><head><title>특허 상세</title><!-- generated --></head><body><table>\r\n";
    int row = 0;
    while (page.size() < bytes - 200) {
        const int id = row % distinct;
        page += "<tr><td class=\"label\" id=\"c" + std::to_string(id) + "\">출원번호</td><td width=\"" +
                std::to_string(id) + "\">10-2003-" + std::to_string(row) + "</td></tr>\r\n";
        ++row;
    }
    return page + "</table></body></html>";
}

// One plain pass: no line ends, nothing from "<" to the next ">".
std::string plainPass(const std::string& page) {
    std::string out;
    out.reserve(page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char c = page[i];
        if (c == '\r' || c == '\n') continue;
        if (c == '<') {
            const std::size_t close = page.find('>', i + 1);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

template <typename F>
double millis(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int distinct = argc > 1 ? std::atoi(argv[1]) : 5000;
    velt::agent::CHttpFetchWnd fetch;  // no pairs: only line ends, comments and tags
    for (const std::size_t size : {std::size_t(50) * 1024, std::size_t(200) * 1024,
                                   velt::agent::CHttpFetchWnd::kMaxPageBytes}) {
        const std::string page = makePage(size, distinct);
        std::string cleaned, plain;
        const double ms = millis([&] { cleaned = fetch.CleanPage(page); });
        const double baseMs = millis([&] { plain = plainPass(page); });
        // The generated comment is the only one; the plain pass drops it as a tag.
        if (cleaned != plain) {
            std::printf("the cleaning and the plain pass differ on a page of %zu bytes\n", page.size());
            return 1;
        }
        std::printf("page %7zu bytes, about %d distinct tags: CleanPage %8.2f ms, plain pass %6.2f ms, ratio %.1f\n",
                    page.size(), 2 * distinct, ms, baseMs, baseMs > 0 ? ms / baseMs : 0.0);
    }
    return 0;
}
