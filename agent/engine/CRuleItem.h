#pragma once
// One way to cut a field out of a detail page: four texts, each empty when
// not written. How a plug-in reads them (NOLK): the field's text lies between
// the start mark and the next end mark; the inner start and inner end then
// either pick a token (a positive number and the characters between tokens)
// or cut a part of it (a text to begin at and a text to end before).

#include <string>
#include <utility>

namespace velt::agent {

class CRuleItem {
public:
    CRuleItem(std::string startMark, std::string endMark, std::string innerStart, std::string innerEnd)
        : m_strStartMark(std::move(startMark)),
          m_strEndMark(std::move(endMark)),
          m_strInnerStart(std::move(innerStart)),
          m_strInnerEnd(std::move(innerEnd)) {}

    const std::string& GetStartMark() const { return m_strStartMark; }
    const std::string& GetEndMark() const { return m_strEndMark; }
    const std::string& GetInnerStart() const { return m_strInnerStart; }
    const std::string& GetInnerEnd() const { return m_strInnerEnd; }

private:
    std::string m_strStartMark;
    std::string m_strEndMark;
    std::string m_strInnerStart;
    std::string m_strInnerEnd;
};

}  // namespace velt::agent
