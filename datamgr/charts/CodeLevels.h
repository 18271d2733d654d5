#pragma once
// What a technology code is at a chosen family and level, as the code
// charts (codes by year, code co-occurrence, applicants by code, and the
// charts of codes by inventor, nation and share) count it. No widgets: the
// family and level boxes (CodeLevelLists.h) and the builders share it.
//
// Families and levels are those of TechSchemes.h:
//   IPC        Section, Class, SubClass, MainGroup, SubGroup: the first 1,
//              3, 4, 8 characters of the normalised symbol, or all of it;
//              one ApplIpc row per symbol of the patent
//   기술분류    the first 1 to 4 characters of SubjectAppl.code_tech, one
//              code per patent
//   US Class   Class (up to and with the first "/", the empty text without
//              one), SubClass (the whole code); one ApplUscode row per class
//   중요도코드, 기술특성: SubjectAppl.code_importance, code_value, whole
// A patent without a code has NULL there; lists show it as "UnKnown".
// Codes are compared as the database compares texts (without regard to
// ASCII case).

#include "datamgr/charts/TechSchemes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velt::mgr::charts {

// A chosen family and level; level is -1 for the families without levels.
struct CodeLevel {
    TechScheme family = TechScheme::Ipc;
    int level = -1;

    // The texts the boxes show and the conditions row keeps: the family's,
    // and the level's (empty for a family without levels, saved as NULL).
    std::string familyText() const;
    std::string levelText() const;
};

// The family and level of two saved texts, as the dialogs restore them:
// without a family text, or without a level text for a family that has
// levels, IPC at "Class"; otherwise the family of the text (IPC for an
// unknown text) and the level of the text, -1 when the family has no such
// level (the level box is then left without a choice).
CodeLevel restoredCodeLevel(const std::optional<std::string>& familyText,
                            const std::optional<std::string>& levelText);

// How a patent's rows count.
enum class CodeRows {
    // Each (patent, code) once, whatever the number of the patent's symbols
    // under the code.
    OncePerPatent,
    // Each symbol or class row of the patent under the code (IPC and US
    // classes; the one-code families give one row per patent either way).
    EveryRow,
};

// A query whose rows are (appl_num, code) for the subject's filtered
// patents at the family and level; `definedCodesOnly` keeps of the
// importance and value codes only those in the root subject's code table
// (CodeImportance, CodeValue). The working tables SubjectAppl and, for
// IPC and US classes, ApplIpc or ApplUscode are read as rebuilt for the
// subject. The code column may be NULL.
// With `symbolsFirst`, IPC and US classes read ApplIpc or ApplUscode first
// and find each symbol's patent in SubjectAppl (for a caller whose other
// conditions drop most symbols as they are read).
std::string patentCodesQuery(std::int32_t subjectId, const CodeLevel& codes, CodeRows rows, bool definedCodesOnly,
                             bool symbolsFirst = false);

// The rows a code list counts at the family and level: once per patent,
// except IPC SubGroup when `everyIpcSymbol` and US SubClass, which count
// every row.
CodeRows listRows(const CodeLevel& codes, bool everyIpcSymbol);

// The code list: (code, count) rows, most first, equal counts by code, the
// NULL code ("UnKnown") among them by its count. With `years` only the
// patents whose year of the kind column (an ApplInfo column, a fixed word
// of the caller) lies between first and last, compared as four-digit years;
// the statement then takes the two years as its parameters.
struct CodeYears {
    std::string column;
    std::string first;
    std::string last;
};
std::string codeListQuery(std::int32_t subjectId, const CodeLevel& codes, CodeRows rows, bool definedCodesOnly,
                          const std::optional<CodeYears>& years = std::nullopt);

}  // namespace velt::mgr::charts
