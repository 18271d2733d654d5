#pragma once
// The fixed catalogue of analyses: analysis index, chart id, title, the node
// of the analysis tree, how the data manager prepares the chart and which
// view shows it. The main program, the data manager and the value program
// all name charts by these ids, so the list lives here once.
//
// Texts are UTF-8. Nothing here allocates or depends on Qt.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velt::catalogue {

// Analysis indexes run from 0 to kAnalysisCount - 1; index i is chart i + 1.
inline constexpr int kAnalysisCount = 46;
inline constexpr int kCategoryCount = 11;

// CHT038 has no analysis and no view.
inline constexpr int kNoAnalysisIndex = 37;
// The place of CHT041, which has no analysis either; its view slot shows the
// value chart CHT100.
inline constexpr int kValueChartIndex = 40;
// The number by which the value program names the value chart.
inline constexpr int kValueChartNumber = 100;
inline constexpr const char* kValueChartId = "CHT100";

// What the data manager does for a chart when asked to prepare it.
enum class Preparation {
    Dialog,   // shows the chart's condition dialog
    Builder,  // computes the chart without a dialog
    Nothing,  // no chart behind the id
};

struct AnalysisEntry {
    int index;
    const char* chartId;
    const char* title;
    int category;  // element of categoryNames(), -1 without a tree leaf
    Preparation preparation;
    const char* preparedBy;  // condition dialog or builder, "" for Nothing
    const char* viewClass;   // "" when the index has no view
    bool mapTypeBack;        // the data manager returns the map type ("A"/"B")
    bool cellCountBack;      // the data manager returns the patents per cell
};

// The catalogue in index order.
const std::array<AnalysisEntry, kAnalysisCount>& analyses();

// The category nodes of the analysis tree, in tree order.
const std::array<const char*, kCategoryCount>& categoryNames();

// The analysis indexes shown under one category, in tree order.
std::vector<int> indexesOfCategory(int category);

// "CHT001" .. "CHT046" for 0 .. 45; empty for any other index.
std::string chartIdOfIndex(int index);

// The analysis index of "CHT001" .. "CHT046" (exact, case-sensitive);
// -1 for any other text, the value chart's "CHT100" included.
int indexOfChartId(std::string_view chartId);

// The first index whose title equals the text exactly; -1 when none does.
// "Nothing Chart" stands at 37 and 40 and yields 37.
int indexOfTitle(std::string_view title);

}  // namespace velt::catalogue
