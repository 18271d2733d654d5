// Builds a page of about 1,024,000 bytes in which table cells carry
// attributes that make most tags distinct (as generated detail pages do),
// and times CHttpFetchWnd::CleanPage on it. Prints the page size, the number
// of distinct tags and the time.

#include "agent/engine/CHttpFetchWnd.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const int distinct = argc > 1 ? std::atoi(argv[1]) : 5000;
    std::string page = "<html><head><title>특허 상세</title><!-- generated --></head><body><table>\r\n";
    int row = 0;
    while (page.size() < velt::agent::CHttpFetchWnd::kMaxPageBytes - 200) {
        const int id = row % distinct;
        page += "<tr><td class=\"label\" id=\"c" + std::to_string(id) + "\">출원번호</td><td width=\"" +
                std::to_string(id) + "\">10-2003-" + std::to_string(row) + "</td></tr>\r\n";
        ++row;
    }
    page += "</table></body></html>";

    velt::agent::CHttpFetchWnd fetch;  // no pairs: only line ends, comments and tags
    const auto start = std::chrono::steady_clock::now();
    const std::string text = fetch.CleanPage(page);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("page %zu bytes, %d rows, about %d distinct tags: cleaned to %zu bytes in %lld ms\n", page.size(), row,
                2 * distinct, text.size(), static_cast<long long>(ms));
    return 0;
}
