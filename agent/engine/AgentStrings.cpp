#include "agent/engine/AgentStrings.h"

namespace velt::agent {

namespace {

struct Entry {
    int id;
    const char* text;
};

// Sorted by id. The agent's windows add their texts here as they are built.
constexpr Entry kStrings[] = {
    {129, "일반검색"},
    {130, "필드검색"},
    {132, "경과시간 : %%second%% 초"},
    {141, "%%curcount%%/%%dbcount%% 다운로드중(%%dbname%%)"},
    {142, "VELT2 - Patent Collecter and Parser"},
    {144, "취소"},
    {145, "분석중.."},
    {147, "대기중"},
    {148, "%%curcount%%/%%dbcount%% 다운로드 준비중(특허번호 수집후 특허를 내려받습니다.)"},
    {154, "설명"},
    {156, "주제어"},
    {157, "상태"},
    {161, "전체"},
    {162, "선택"},
    {163, "범위"},
    {164, "작업 현황 보기"},
    {174, "확인"},
    {177, "닫기"},
    {179, "선택된 파일이나 폴더가 없습니다."},
    {180, "파일 형식:"},
    {182, "파일 선택"},
    {183, "DB 선택"},
    {186, "파일 \"%%filename%%\"는 %%dbname%% 특허 자료가 아닐 수 있습니다.\n확인하고 다시 선택하십시오."},
    {187, "계속 하시겠습니까?"},
    {188, "현재 진행 상황 :  %%curcount%%/전체(%%total%%)"},
    {189, "파일 변환 작업 현황"},
    {190, "적용"},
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
    {221, "VELT 2 Version %%version%%"},
    {222, "특허 검색 결과를 내려받아 분석 데이터베이스에 모읍니다."},
    {230, "업데이트 일자 : %%date%%"},
    {57344, "VELTNOLK"},
};

}  // namespace

const char* AgentString(int id) {
    for (const Entry& entry : kStrings)
        if (entry.id == id) return entry.text;
    return nullptr;
}

std::vector<std::pair<int, std::string>> AgentStrings() {
    std::vector<std::pair<int, std::string>> out;
    for (const Entry& entry : kStrings) out.emplace_back(entry.id, entry.text);
    return out;
}

std::string LoadResString(int id) {
    const char* text = AgentString(id);
    return text ? std::string(text) : std::string();
}

}  // namespace velt::agent
