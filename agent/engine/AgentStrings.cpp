/*
 * Keeps the agent's user-visible texts in one constant table and gives them out in three forms: a
 * borrowed pointer, an owned copy, and a full list of pairs. LoadResString builds on AgentString
 * and differs in how it answers an unknown id: empty text instead of a null pointer. The table is
 * never written, so these functions need no lock and no set-up call. Texts leave here with their
 * %%name%% placeholders unfilled; the caller replaces them in its own copy.
 */
#include "agent/engine/AgentStrings.h"

namespace velt::agent {

namespace {

// One row of the table. Rows are found by their id and not by their position, so a row can be
// inserted without disturbing the others, as long as its id is new and the order by id is kept.
struct Entry {
    int id;
    // Points at a string literal, so it stays valid for the whole run and is never freed. Literals
    // written side by side, as for id 223, form one text.
    const char* text;
};

// Sorted by id. The agent's windows add their texts here as they are built.
constexpr Entry kStrings[] = {
    {129, "일반검색"},
    {130, "필드검색"},
    {131, "주제어 : %%subject%%"},
    {132, "경과시간 : %%second%% 초"},
    {133, "%%dbname%%에서 %%page%%번째 페이지 내용을 받고 있습니다."},
    {134, "DB명 : %%dbname%%"},
    {135, "DB"},
    {136, "검색 결과의 개수"},
    {137, "번호"},
    {138, "특허 번호"},
    {139, "제목"},
    {140, "DB : %%dbname%%"},
    {141, "%%curcount%%/%%dbcount%% 다운로드중(%%dbname%%)"},
    {142, "VELT2 - Patent Collecter and Parser"},
    {144, "취소"},
    {145, "분석중.."},
    {147, "대기중"},
    {148, "%%curcount%%/%%dbcount%% 다운로드 준비중(특허번호 수집후 특허를 내려받습니다.)"},
    {152, "자료를 다운 받기 위한 세션이 로그인에 실패했습니다.\n다시한번 로그인을 시도해보시기 바랍니다."},
    {153, "자료를 다운받기 위한 세션이 자료 검색에 실패했습니다.\n다시한번 자료 검색을 하시기 바랍니다."},
    {154, "설명"},
    {155, "검색어"},
    {156, "주제어"},
    {157, "상태"},
    {158, "특허정보 인터넷 검색"},
    {159, "특허 보기"},
    {160, "특허 받기 방법"},
    {161, "전체"},
    {162, "선택"},
    {163, "범위"},
    {164, "작업 현황 보기"},
    {165, "번호검색"},
    {166, "특허번호"},
    {167, "여러 특허를 입력할때는 특허번호와 특허번호 사이를 띄어쓰기 하십시요.\r\n델피온은 하나의 특허번호만 입력가능합니다."},
    {168, "필드 검색어"},
    {169, "내려받기 방법"},
    {171, "다음보기"},
    {172, "다시 검색하기"},
    {173, "내려받기"},
    {174, "확인"},
    {175, "검색"},
    {176, "지움"},
    {177, "닫기"},
    {178, "도움말"},
    {179, "선택된 파일이나 폴더가 없습니다."},
    {180, "파일 형식:"},
    {181, "이 DB에서 검색된 특허가 없습니다.\n사이트의 검색 결과 페이지를 직접 여시겠습니까?"},
    {182, "파일 선택"},
    {183, "DB 선택"},
    {184, "VELT2 - 유료 사이트 검색"},
    {185, "내려받기 가능 범위 : 1 ~ %%to%%"},
    {186, "파일 \"%%filename%%\"는 %%dbname%% 특허 자료가 아닐 수 있습니다.\n확인하고 다시 선택하십시오."},
    {187, "계속 하시겠습니까?"},
    {188, "현재 진행 상황 :  %%curcount%%/전체(%%total%%)"},
    {189, "파일 변환 작업 현황"},
    {190, "적용"},
    {191, "내려받기 예약"},
    {192, "예약 설정"},
    {193, "예약"},
    {195, "주제어 \"%%sujbect%%\"에서 %%count%%건의 자료 다운을 예약합니다. "},
    {196, "주제어 \"%%subject%%\"에서 %%count%%건"},
    {197, "예약시간"},
    {198, "예약정보 요약"},
    {199, "예약정보 리스트"},
    {200, "날짜및 시간"},
    {201, "%%month%%월%%day%%일%%hour%%시%%min%%분"},
    {202, "리스트에 있는 예약 시간을 수정하실 수 있습니다."},
    {203, "예약시간 : %%time%%\r\n요약    : %%abs%%\r\n내려받기 내용 :"},
    {204,
     "   - DB : %%db%%\r\n      검색 방법 : %%search_type%%\r\n      검색어 : %%search_exp%%\r\n      다운로드 방법 : "
     "%%download_type%%\r\n      다운로드 범위 : %%download_scope%%"},
    {205, "번호검색"},
    {206, "현재 시간 이후의 시간으로 설정해주시기 바랍니다."},
    {207, "삭제"},
    {208, "수정"},
    {209, "설정되어 있는 예약 정보를 수정하실 수 있습니다."},
    {210, "다운로드 에러 처리"},
    {211,
     "\n주제 \"%%sujbect%%\"에서 %%total%%건의 자료를 내려받는중 %%fail%%건의 자료를 받는데 실패하였습니다.\n\n"
     "\"1분\"내에 재수신 여부를 선택하지 않으시면 \"1시간\" 후 재수신으로 설정됩니다."},
    {212, "무시"},
    {213, "재시도"},
    {214, "예약"},
    {215, "선택된 DB가 없습니다."},
    {216, "선택된 DB중에 검색어가 없는 것이 있습니다."},
    {217, "검색 요청중.."},
    {218, "응답 수신중.."},
    {219, "응답 수신."},
    {220, "연결 종료중.."},
    {221, "VELT 2 Version %%version%%"},
    {222, "특허 검색 결과를 내려받아 분석 데이터베이스에 모읍니다."},
    {223, "예제01. tennis AND (racquet OR racket)\r\n"
     "예제02. ICL/A63B049/00 AND tennis\r\n"
     "예제03. IN/Smith-John AND TTL/laser\r\n"
     "예제04. AN/Sony AND TTL/(optical AND disk)\r\n"
     "예제05. \"laser printer\" ANDNOT copier\r\n"
     "예제06. semiconduct$ AND wafer\r\n"
     "예제07. TTL/robot$ OR TTL/manipulator\r\n"
     "예제08. ISD/1/1/2001->12/31/2001 AND battery\r\n"
     "예제09. (cellular OR mobile) AND antenna\r\n"
     "예제10. ICL/H01L$ AND IN/Kim-$"},
    {224, "예제01. (mouse OR rat) AND trap\r\n"
     "예제02. nail NOT finger\r\n"
     "예제03. \"laser printer\"\r\n"
     "예제04. car? and piston\r\n"
     "예제05. carbo* and particle?"},
    {225, "예제01. (CD <or> cd) <and> platter\r\n"
     "예제02. algoritm <in> title\r\n"
     "예제03. carbo* <in> TI\r\n"
     "예제04. Samsung <in> PA\r\n"
     "예제05. (laser <or> optic*) <and> printer\r\n"
     "예제06. battery <in> TI <and> lithium\r\n"
     "예제07. 2001 <in> PD\r\n"
     "예제08. (robot <in> title) <and> (arm <in> title)"},
    {226, "검색 예:"},
    {227, "특허번호:"},
    {228, "내려받기 범위가 설정되어 있지 않습니다."},
    {229, "내려받기 범위설정이 잘못 되어 있습니다."},
    {230, "업데이트 일자 : %%date%%"},
    {231, "- 국가코드 제외, 번호만 입력\r\n- Utility, Design 등에 따라 입력방식 다름.\r\n\r\n   Utility  : 5,146,634\r\n   Design  : D339,456\r\n   Plant  : PP8,901\r\n   Reissue  : RE35,312\r\n   Def. Pub.  : T109,201\r\n   SIR  : H1,523  "},
    {232, "- 국가코드+번호 입력\r\n- 미국특허는 Utility만 검색 가능\r\n- 미국 外 국가는 공개번호로 검색\r\n\r\n   US4148102\r\n   EP54596\r\n   WO9802986\r\n   JP6005310"},
    {233, "- 국가코드입력 필수\r\n- Publication Number 검색만 제공됨\r\n\r\n   WO9905428\r\n   DE10014993\r\n   EP0299589"},
    {234, "- 국가코드입력 필수\r\n- Publication Number 검색만 제공됨\r\n\r\n   JP10028092\r\n   JP2001219799"},
    {236, "검색 중 오류가 발생하였습니다.\n사이트의 검색 결과 페이지를 직접 여시겠습니까?"},
    {237, "검색 시간이 초과되었습니다.\n사이트의 검색 결과 페이지를 직접 여시겠습니까?"},
    {238, "에러"},
    {239, "시간 초과"},
    {57344, "VELTNOLK"},
};

}  // namespace

// The result is borrowed from the table: callers must not free it, and must test it for null
// before making a std::string of it.
const char* AgentString(int id) {
    // A plain scan that stops at the first match. The ids have gaps (142 is followed by 144) and
    // jump from 239 to 57344, so an id cannot serve as an index. The scan itself does not rely on
    // the sorting.
    for (const Entry& entry : kStrings)
        if (entry.id == id) return entry.text;
    // Reached for the gaps too: 143 lies between two used ids but has no row.
    return nullptr;
}

// Copies the whole table on each call, so the caller may change or keep the result freely. Nothing
// is sorted here: the promised order is simply that of the rows.
std::vector<std::pair<int, std::string>> AgentStrings() {
    std::vector<std::pair<int, std::string>> out;
    for (const Entry& entry : kStrings) out.emplace_back(entry.id, entry.text);
    return out;
}

// Returns a fresh string, which callers fill in place. CDownloadJob::DownloadHit loads 141 and
// replaces %%curcount%%, %%dbcount%% and %%dbname%%; with 3, 20 and "IPDL" the text starts "3/20"
// and ends "(IPDL)".
std::string LoadResString(int id) {
    const char* text = AgentString(id);
    // The null test must come first, because constructing a std::string from a null pointer is
    // undefined.
    return text ? std::string(text) : std::string();
}

}  // namespace velt::agent
