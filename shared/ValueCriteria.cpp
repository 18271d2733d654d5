#include "shared/ValueCriteria.h"

#include "platform/db/Connection.h"

#include <optional>
#include <string>

namespace velt::value {

const std::array<Criterion, kCriterionCount>& valueCriteria() {
    static const std::array<Criterion, kCriterionCount> kCriteria = {{
        {1, 1, "권리의 형태"},
        {2, 1, "권리의 확정성"},
        {3, 1, "권리 잔존 기간"},
        {4, 1, "권리 대상 국가"},
        {5, 2, "기술의 실현성"},
        {6, 2, "기술의 제반 기술"},
        {7, 2, "기술의 기여도"},
        {8, 2, "개발자의 기술 신뢰도"},
        {9, 3, "기술적 성격"},
        {10, 3, "기술의 대체기술"},
        {11, 3, "기술의 상위도"},
        {12, 3, "기술의 명확성"},
        {13, 4, "수명주기상 위치"},
        {14, 4, "예상 수명"},
        // The label reads as the evaluators know it, misspelt syllable and all.
        {15, 4, "독점적 귄리 예상 기간"},
        {16, 5, "기술의 실시 현황"},
        {17, 5, "기술의 파생 가능성"},
        {18, 5, "기술의 활용 범위"},
    }};
    return kCriteria;
}

const std::array<CriterionGroup, kGroupCount>& valueCriterionGroups() {
    static const std::array<CriterionGroup, kGroupCount> kGroups = {{
        {1, "기술의 권리성", 1, 4},
        {2, "기술의 완성도", 5, 8},
        {3, "기술의 우위성", 9, 12},
        {4, "기술의 수명", 13, 15},
        {5, "기술의 확장성", 16, 18},
    }};
    return kGroups;
}

const std::array<DefaultGrade, 5>& defaultValueGrades() {
    static const std::array<DefaultGrade, 5> kGrades = {{
        {"매우 미흡", 1},
        {"미흡", 2},
        {"보통", 3},
        {"우수", 4},
        {"매우 우수", 5},
    }};
    return kGrades;
}

void fillEmptyValueGradeTables(velt::db::Connection& conn) {
    auto empty = [&conn](const char* table) {
        return conn.scalar(std::string("SELECT count(*) FROM ") + table).toInt64() == 0;
    };
    // Most starts find both tables filled and need no write lock.
    if (!empty("ValueItem") && !empty("ValueLargeItem")) return;
    // Inside a caller's transaction (a database being made) a savepoint;
    // otherwise a write transaction that takes the lock first, so that a
    // second program seeding at the same moment waits and then finds rows.
    const bool nested = conn.inTransaction();
    std::optional<velt::db::Transaction> tx;
    if (nested)
        conn.execute("SAVEPOINT value_grades");
    else
        tx.emplace(conn);
    try {
        if (empty("ValueItem")) {
            for (const Criterion& c : valueCriteria())
                for (const DefaultGrade& g : defaultValueGrades())
                    conn.execute(
                        "INSERT INTO ValueItem (item_id, item_name, value_text, value_int) VALUES (?, ?, ?, ?)",
                        {c.itemId, c.label, g.wording, g.score});
        }
        if (empty("ValueLargeItem")) {
            for (const CriterionGroup& g : valueCriterionGroups())
                conn.execute("INSERT INTO ValueLargeItem (item_id, item_name) VALUES (?, ?)", {g.itemId, g.label});
        }
    } catch (...) {
        if (nested) {
            conn.execute("ROLLBACK TO value_grades");
            conn.execute("RELEASE value_grades");
        }
        throw;
    }
    if (nested)
        conn.execute("RELEASE value_grades");
    else
        tx->commit();
}

}  // namespace velt::value
