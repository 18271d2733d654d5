/*
 * Holds two constant tables, the category names and the 46 analyses, and answers lookups over
 * them. A caller can take a whole table by reference or go from a category, chart id or title to
 * an analysis index, which then serves as the subscript into the analyses. The lookups scan the
 * table from the front, while the way from index to chart id is computed from the number alone.
 * Both ways agree only while each row's index equals its place and its id is that index plus one.
 */
#include "shared/ChartCatalogue.h"

#include <cstdio>

namespace velt::catalogue {

namespace {

using P = Preparation;

// The order matters: the category number in an analysis row is a subscript into this list.
// Inserting or moving a name here shifts the heading of every row numbered from that place on, so
// those rows must be renumbered with it. For example, the rows with category 5 (indexes 24 to 26)
// stand under the sixth name.
constexpr std::array<const char*, kCategoryCount> kCategories = {
    "랭킹 분석",     "점유율 분석",   "시계열 분석",     "진입 분석", "레이다 분석", "상관 분석",
    "인용특허 분석", "매트릭스 분석", "기술발전도 분석", "권리 분석", "기타출력물",
};

// index, id, title, category, preparation, prepared by, view, map type back, cell count back
constexpr std::array<AnalysisEntry, kAnalysisCount> kAnalyses = {{
    {0, "CHT001", "국가분석(랭)", 0, P::Dialog, "frmChart001Condition", "COrbinalView", false, false},
    {1, "CHT002", "발명자분석(랭)", 0, P::Dialog, "frmChart002Condition", "CCharAnalysis2View", false, false},
    {2, "CHT003", "출원인분석(랭)", 0, P::Dialog, "frmChart003Condition", "RanAAView", false, false},
    {3, "CHT004", "기술분석(랭)", 0, P::Dialog, "frmChart004Condition", "CRanTAView", false, false},
    {4, "CHT005", "국가분석(점)", 1, P::Dialog, "frmChart005Condition", "CPosNAView", false, false},
    {5, "CHT006", "발명자분석(점)", 1, P::Dialog, "frmChart006Condition", "CPosIAView", false, false},
    {6, "CHT007", "출원인분석(점)", 1, P::Dialog, "frmChart007Condition", "CPosAAView", false, false},
    {7, "CHT008", "기술분석(점)", 1, P::Dialog, "frmChart008Condition", "CPosTAView", false, false},
    {8, "CHT009", "세부기술분석(점)", 1, P::Dialog, "frmChart009Condition", "CPosNanoTAView", false, false},
    {9, "CHT010", "건수분석(시)", 2, P::Dialog, "frmChart010Condition", "CTimeNumAView", false, false},
    {10, "CHT011", "국가분석(시)", 2, P::Dialog, "frmChart011Condition", "CTimeNAView", false, false},
    {11, "CHT012", "발명자분석(시)", 2, P::Dialog, "frmChart012Condition", "CTimeIAView", false, false},
    {12, "CHT013", "출원인분석(시)", 2, P::Dialog, "frmChart013Condition", "CTimeAAView", false, false},
    {13, "CHT014", "기술분석(시)", 2, P::Dialog, "frmChart014Condition", "CTimeTAView", false, false},
    {14, "CHT015", "신규출원인수분석", 2, P::Dialog, "frmChart015Condition", "CTimeNewAAView", false, false},
    {15, "CHT016", "신규발명자수분석", 2, P::Dialog, "frmChart016Condition", "CTimeNewIAView", false, false},
    {16, "CHT017", "국가분석(진)", 3, P::Dialog, "frmChart017Condition", "CEntNewNAView", true, false},
    {17, "CHT018", "발명자분석(진)", 3, P::Dialog, "frmChart018Condition", "CEntNewIAView", true, false},
    {18, "CHT019", "출원인분석(진)", 3, P::Dialog, "frmChart019Condition", "CEntNewAAView", true, false},
    {19, "CHT020", "기술분석(진)", 3, P::Dialog, "frmChart020Condition", "CEntNewTAView", true, false},
    {20, "CHT021", "출원인_연도(레)", 4, P::Dialog, "frmChart021Condition", "CEntNAView", false, false},
    {21, "CHT022", "출원인_국가(레)", 4, P::Dialog, "frmChart022Condition", "CEntIAView", false, false},
    {22, "CHT023", "출원인_기술(레)", 4, P::Dialog, "frmChart023Condition", "CEntAAView", false, false},
    {23, "CHT024", "기술_연도(레)", 4, P::Dialog, "frmChart024Condition", "CEntTAView", false, false},
    {24, "CHT025", "발명자상관맵", 5, P::Dialog, "frmChart025Condition", "CCInvetorView", false, false},
    {25, "CHT026", "출원인상관맵", 5, P::Dialog, "frmChart026Condition", "CCApplyView", false, false},
    {26, "CHT027", "기술상관맵", 5, P::Dialog, "frmChart027Condition", "CCTechView", false, false},
    {27, "CHT028", "인용관계분석", 6, P::Dialog, "frmChart028Condition", "CRelationView", false, false},
    {28, "CHT029", "핵심특허분석", 6, P::Builder, "MakeChart029", "CCoreTechView", false, false},
    {29, "CHT030", "발명자_출원인(매)", 7, P::Dialog, "frmChart030Condition", "CInvAppView", false, false},
    {30, "CHT031", "발명자_기술(매)", 7, P::Dialog, "frmChart031Condition", "CInvTechView", false, false},
    {31, "CHT032", "출원인_기술(매)", 7, P::Dialog, "frmChart032Condition", "CAppTechView", false, false},
    {32, "CHT033", "기술_연도(매)", 7, P::Dialog, "frmChart033Condition", "CTechYearView", false, true},
    {33, "CHT034", "기술_출원인(매)", 7, P::Dialog, "frmChart034Condition", "CTechAppView", false, true},
    {34, "CHT035", "출원인_연도(매)", 7, P::Dialog, "frmChart035Condition", "CAppYearView", false, true},
    {35, "CHT036", "출원신장율분석", 8, P::Builder, "MakeChart036", "CAppGrowView", false, false},
    {36, "CHT037", "출원인수_출원건수", 8, P::Builder, "MakeChart037", "CAppCountView", false, false},
    {37, "CHT038", "Nothing Chart", -1, P::Nothing, "", "", false, false},
    {38, "CHT039", "Patent Family Map", 9, P::Builder, "MakeChart039", "CPFM2View", false, false},
    {39, "CHT040", "Claim Point Map", 9, P::Builder, "MakeChart040", "CCPM2View", false, false},
    {40, "CHT041", "Nothing Chart", -1, P::Nothing, "", "CRightView", false, false},
    {41, "CHT042", "저촉가능성예측", 9, P::Dialog, "frmChart042Condition", "CContacProView", false, false},
    {42, "CHT043", "특허요지리스트", 10, P::Builder, "MakeChart043", "CPatentAbs2View", false, false},
    {43, "CHT044", "요지맵", 10, P::Builder, "MakeChart044", "CAbstract2View", false, false},
    {44, "CHT045", "필드지정리스트", 10, P::Dialog, "frmChart045Condition", "CField2View", false, false},
    {45, "CHT046", "발명자이동현황리스트", 10, P::Dialog, "frmChart046Condition", "CInvMove2View", false, false},
}};

}  // namespace

// Hands out the table itself, not a copy. It is a compile-time constant, so the reference stays
// valid for the whole run and can be read without a lock.
const std::array<AnalysisEntry, kAnalysisCount>& analyses() {
    return kAnalyses;
}

// Subscript this with a row's category only after checking for -1, which the rows at 37 and 40
// carry.
const std::array<const char*, kCategoryCount>& categoryNames() {
    return kCategories;
}

// Collects matches in table order, so the result is ascending even where a category's rows are not
// adjacent: category 9 gives 38, 39 and 41, because row 40 between them has category -1. A number
// no row carries, such as 11, gives an empty list.
std::vector<int> indexesOfCategory(int category) {
    std::vector<int> out;
    // The test for a category of at least 0 keeps a request for -1 from returning 37 and 40, the
    // rows without a tree leaf.
    for (const AnalysisEntry& e : kAnalyses)
        if (e.category == category && category >= 0) out.push_back(e.index);
    return out;
}

std::string chartIdOfIndex(int index) {
    // The range check also bounds the text: the largest number printed is 46, so an id takes six
    // characters and a terminator, which fits the buffer of eight. Index 9 becomes "CHT010".
    if (index < 0 || index >= kAnalysisCount) return {};
    char buf[8];
    std::snprintf(buf, sizeof buf, "CHT%03d", index + 1);
    return buf;
}

// Comparing a string_view with the row's pointer compares the characters, not the addresses, so
// the id may come from any buffer and need not be terminated.
int indexOfChartId(std::string_view chartId) {
    for (const AnalysisEntry& e : kAnalyses)
        if (chartId == e.chartId) return e.index;
    return -1;
}

// The scan stops at the first match, so row order decides between equal titles. A title edited in
// the table no longer matches texts that hold the old one.
int indexOfTitle(std::string_view title) {
    for (const AnalysisEntry& e : kAnalyses)
        if (title == e.title) return e.index;
    return -1;
}

}  // namespace velt::catalogue
