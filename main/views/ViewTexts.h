#pragma once
// Positions in the frame's text table (ViewContext::TextAt) of the texts the
// analysis views show.

namespace orbinal::views::text {

// Report page sections.
inline constexpr int kChartSection = 84;      // "차트"
inline constexpr int kFilterSection = 85;     // "필터링 정보"
inline constexpr int kConditionSection = 86;  // "조건 정보"
inline constexpr int kReviewSection = 87;     // "검토의견"
// Captions of lists, grids and axes.
inline constexpr int kNumber = 88;               // "번호"
inline constexpr int kTechComponent = 89;        // "기술구성요소"
inline constexpr int kCount = 90;                // "건수"
inline constexpr int kCumulative = 101;          // "누적여부"
inline constexpr int kNation = 103;              // "국가"
inline constexpr int kNewApplicants = 104;       // "신규출원인수"
inline constexpr int kNewInventors = 105;        // "신규발명자수"
inline constexpr int kTechnology = 106;          // "기술"
inline constexpr int kYear = 107;                // "연도"
inline constexpr int kGrowthRate = 108;          // "신장율"
inline constexpr int kApplications = 109;        // "출원건수"
inline constexpr int kApplicantCount = 110;      // "출원인수"
inline constexpr int kYearlyApplications = 113;  // "각년도출원건수->"
inline constexpr int kGrowthOverYear = 114;      // "전년대비출원건수신장율"
inline constexpr int kValueChart = 121;          // "가치평가"
inline constexpr int kPatentNumber = 57;         // "특허번호"
inline constexpr int kApplicant = 58;            // "출원인"
inline constexpr int kInventor = 65;             // "발명자"
inline constexpr int kCitingPatents = 132;       // "인용된특허[출원인]"
inline constexpr int kCitationCount = 134;       // "인용횟수"
// Form labels.
inline constexpr int kReviewLabel = 98;      // "검토의견:"
inline constexpr int kFilterLabel = 99;      // "필터링 정보:"
inline constexpr int kConditionLabel = 100;  // "검색식 정보:"
// Messages.
inline constexpr int kSaveFailed = 91;  // "저장하는데 문제가 생겼습니다.\n 분석을 다시하여 주십시오."
inline constexpr int kNoSnapshot = 96;  // "기존차트가 존재하지 않습니다."

}  // namespace orbinal::views::text
