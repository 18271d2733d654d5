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
    {161, "전체"},
    {162, "선택"},
    {163, "범위"},
    {204,
     "   - DB : %%db%%\r\n      검색 방법 : %%search_type%%\r\n      검색어 : %%search_exp%%\r\n      다운로드 방법 : "
     "%%download_type%%\r\n      다운로드 범위 : %%download_scope%%"},
    {205, "번호검색"},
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
