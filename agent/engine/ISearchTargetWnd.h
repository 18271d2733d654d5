#pragma once
// The search window, as a search-target job hands it a job and its subject.

#include <cstdint>
#include <string>

namespace velt::agent {

// The agent's search window implements it (its search tabs view takes the
// job, the subject and the subject's name). User-interface thread.
class ISearchTargetWnd {
public:
    virtual void SetSubject(std::int32_t nJobId, std::int32_t nSubjectId, const std::string& strSubjectName) = 0;

protected:
    ~ISearchTargetWnd() = default;
};

}  // namespace velt::agent
