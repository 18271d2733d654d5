/*
 * Fills the main window's text arrays and serves them through one flat numbering. FillTextTable
 * copies the catalogue's names and the constant tables below into the frame's members; TextAt
 * turns a position into an array and an offset. The two are tied by the first positions listed in
 * TextAt, so texts can only be found if the arrays keep their order and sizes. The texts are UTF-8
 * literals and become QString while filling.
 */
#include "main/shell/MainFrame.h"
#include "shared/ChartCatalogue.h"

namespace {
// The message entries (element, text); the elements not listed stay empty.
struct MessageEntry {
    // Index into m_astrMessage, not a position: element 3 is read through TextAt as position 81 +
    // 3 = 84.
    int element;
    const char* text;
};
// Numbers without an entry, such as 12 and 21, are gaps that still take up a position. The highest
// element, 43, needs an array of at least 44.
constexpr MessageEntry kMessages[] = {
    {3, "차트"},
    {4, "필터링 정보"},
    {5, "조건 정보"},
    {6, "검토의견"},
    {7, "번호"},
    {8, "기술구성요소"},
    {9, "건수"},
    {10, "저장하는데 문제가 생겼습니다.\n 분석을 다시하여 주십시오."},
    {11, "Matrix가 구성되지 않았습니다.\n 데이터베이스의 데이터에 잘못된 값이 있습니다."},
    {13, "Agent 작업이 취소되었습니다."},
    {14, "데이터베이스 파일이 바뀌었습니다.\n 주제탐색기를 다시 구성합니다."},
    {15, "기존차트가 존재하지 않습니다."},
    {16, "주제 이름은 꼭 입력하여야 합니다.\n 다시 시도하십시오."},
    {17, "검토의견:"},
    {18, "필터링 정보:"},
    {19, "검색식 정보:"},
    {20, "누적여부"},
    {22, "국가"},
    {23, "신규출원인수"},
    {24, "신규발명자수"},
    {25, "기술"},
    {26, "연도"},
    {27, "신장율"},
    {28, "출원건수"},
    {29, "출원인수"},
    {30, "주제"},
    {31, "분석"},
    {32, "각년도출원건수->"},
    {33, "전년대비출원건수신장율"},
    {34, "새로운 주제를 입력하여 주십시오!!!"},
    {35, "작성자"},
    {36, "설명"},
    {38, "기존 데이터베이스 위치에 파일이 존재하지 않습니다.\n 새로운 데이터베이스를 선택하여 주십시오."},
    {39, "선택하신 주제를\n삭제하시겠습니까?"},
    {40, "가치평가"},
    {41, "기존의 데이터베이스가 존재합니다.\n 다른 이름으로 저장하세요"},
    {42, "앞으로 프로그램 시작시에 자료실이 로딩됩니다"},
    {43, "앞으로 프로그램 시작시에 자료실이 로딩되지 않습니다"},
};

// The index is the offset from position 57, so the order is fixed: "초록" at index 7 is position 64.
// Dropping a text would still compile and leave a null pointer at the end.
constexpr const char* kGridCaptions[24] = {
    "특허번호",     "출원인",   "대응특허", "지정국", "발명인 명칭", "청구범위",     "검토",         "초록",
    "발명자",       "출원기간", "출원건수", "명칭",   "특허종류",    "출원번호(일)", "공개번호(일)", "공고번호(일)",
    "등록번호(일)", "IPC분류",  "기술분류", "중요도", "우선권번호",  "권리만료일",   "기타",         "제목",
};

// Offsets from position 125; the last, "인용횟수", is 125 + 9 = 134.
constexpr const char* kCitationCaptions[10] = {
    "인용한특허[번호]", "인용한특허[출원인]", "인용한특허[IPC]", "특허번호", "출원인", "IPC",
    "인용된특허[번호]", "인용된특허[출원인]", "인용된특허[IPC]", "인용횟수",
};

// Offsets from position 135. The questions take indexes 0 to 27, the two filter notes 28 and 29,
// and "단계 1" is index 30, position 165.
constexpr const char* kWizardTexts[35] = {
    "기업동향을 알고싶다",
    "업계동향을 알고싶다",
    "연구자분석을 하고 싶다",
    "기술분석을 하고 싶다",
    "권리분석을 하고 싶다",
    "어떤 연구개발분야의 실적이 많은가",
    "어떤 분야에서 연구개발을 적극적으로 하고 있는가",
    "각 연구개발분야의 인적규모, 동향은 어떠한가",
    "최근 시작한 연구개발에는 어떤 것이 있는가",
    "이미 연구개발이 끝난 분야는 무엇인가",
    "어느 기업등과 공동연구개발을 하고 있는가",
    "각 발명자와 주력연구 개발분야와의 관계는 어떠한가",
    "어느 기업이 연구개발을 적극적으로 하고 있는가",
    "각 기업에 있어서 연구개발성과 동향은 어떠한가",
    "각 기업의 연구개발분야의 확산은 어떠한가",
    "각 기업의 연구개발 분야의 진전상황은 어떠한가",
    "각 기업과 주력연구 개발분야와의 관계는 어떠한가",
    "어떤 연구개발을 적극적으로 하고 있는가",
    "연구개발분야에 어떤 변화가 있는가",
    "연구자의 기업이동현황은 어떠한가",
    "공동연구개발 프로젝트는 어떻게 되어 있는가",
    "어느 기업이 다루고 있는가",
    "최근 참가기업에는 어떤 곳이 있는가",
    "어떤 연구개발이 진행되고 있는가",
    "각 기업은 어떤 연구개발에 주력하고 있는가",
    "미착수 연구개발 테마는 무엇인가",
    "자사특허와의 저촉가능성은 어떠한가",
    "권리기간 및 특허취득가능성은 어떠한가",
    "* : 특정기업으로 필터링 필요",
    "* : 특정발명자로 필터링 필요",
    "단계 1",
    "단계 2",
    "단계 3",
    "하나의 항목을 꼭 선택하여 주십시오",
    "분석마법사 - ",
};

}  // namespace

// Each loop but the messages' runs to the size of the member array, so its source must hold at
// least that many texts.
void CMainFrame::FillTextTable() {
    const auto& categories = velt::catalogue::categoryNames();
    for (size_t i = 0; i < m_astrCategory.size(); ++i) m_astrCategory[i] = QString::fromUtf8(categories[i]);
    const auto& analyses = velt::catalogue::analyses();
    for (size_t i = 0; i < m_astrChartName.size(); ++i) m_astrChartName[i] = QString::fromUtf8(analyses[i].title);
    for (size_t i = 0; i < m_astrGridCaption.size(); ++i) m_astrGridCaption[i] = QString::fromUtf8(kGridCaptions[i]);
    // Clearing first keeps the gaps empty when the table is filled again.
    for (QString& s : m_astrMessage) s.clear();
    for (const MessageEntry& e : kMessages) m_astrMessage[size_t(e.element)] = QString::fromUtf8(e.text);
    for (size_t i = 0; i < m_astrCitationCaption.size(); ++i)
        m_astrCitationCaption[i] = QString::fromUtf8(kCitationCaptions[i]);
    for (size_t i = 0; i < m_astrWizardText.size(); ++i) m_astrWizardText[i] = QString::fromUtf8(kWizardTexts[i]);
}

// Returns a reference into the frame's arrays, so a later fill changes the text behind it.
const QString& CMainFrame::TextAt(int position) const {
    // Static, so that the reference returned for an unknown position outlives the call.
    static const QString kNone;
    struct Range {
        int first;
        const QString* data;
        int size;
    };
    const Range ranges[] = {
        {0, m_astrCategory.data(), int(m_astrCategory.size())},
        {11, m_astrChartName.data(), int(m_astrChartName.size())},
        {57, m_astrGridCaption.data(), int(m_astrGridCaption.size())},
        {81, m_astrMessage.data(), int(m_astrMessage.size())},
        {125, m_astrCitationCaption.data(), int(m_astrCitationCaption.size())},
        {135, m_astrWizardText.data(), int(m_astrWizardText.size())},
    };
    // The upper bound is exclusive: with 24 grid captions, position 80 is the last of them and 81
    // the first message.
    for (const Range& r : ranges)
        if (position >= r.first && position < r.first + r.size) return r.data[position - r.first];
    // Reached by negative positions and by those past the last range.
    return kNone;
}
