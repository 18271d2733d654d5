#pragma once
// The statements of the code-table dialogs, apart from their forms: writing
// one code of a tab's table, deleting one code (and taking it away from the
// root's patents), replacing a code with a copy from another top-level
// subject, and the technology-code lookup. Each runs on the calling thread's
// shared connection, binds every value, and raises the database's error;
// the caller owns the transaction (one per user action).
//
// Texts are stored as SqlQuote gives them: trimmed of blanks, NULL when
// empty or blank. Codes compare as the tables' key compares them (without
// regard to ASCII case), patents' codes exactly.

#include "platform/db/Variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::codes {

// The tabs, as TabStrip1 numbers them.
enum CodeTab : std::int16_t {
    kTabCountry = 1,     // Country
    kTabTech = 2,        // CodeTech
    kTabValue = 3,       // CodeValue
    kTabImportance = 4,  // CodeImportance
    kTabTerm = 5,        // CodeT
};

// Save of one code: `names` are the tab's name fields in column order
// (Country: country_name, country_name_en; CodeTech: class1..4_name;
// CodeValue: none; CodeImportance: code_name; CodeT: alias). When the key
// holds the code already (also spelt in another letter case), its row takes
// the names and keeps its code; otherwise a row is added. A characteristic
// code that exists is left as it is (the tab has no name to write).
void saveCode(std::int16_t tab, std::int32_t rootId, const std::string& code, const std::vector<std::string>& names);

// Delete of one code of the tab's table; for technology, characteristic and
// importance codes also the root's patents whose column holds exactly this
// code lose it (NULL). Countries and terms change no patent.
void deleteCode(std::int16_t tab, std::int32_t rootId, const std::string& code);

// The copy of one row of another top-level subject: the target's row with
// the same code (by the key) is replaced. Tabs 2 to 5; the values as the
// source row holds them (Null for a missing name).
struct CopiedRow {
    velt::db::Variant code;
    std::vector<velt::db::Variant> names;  // CodeTech: 4; CodeValue, CodeImportance, CodeT: 1
};
void replaceCode(std::int16_t tab, std::int32_t rootId, const CopiedRow& row);

// The synonyms of the term field: each line break becomes ",".
std::string joinSynonymLines(const std::string& text);

// The class names of one technology code of the root that begins with the
// first characters typed (case-blind, in code order); nothing when no code
// of the root begins so. Reads through gRs.
std::optional<std::array<std::string, 4>> lookupTechNames(std::int32_t rootId, const std::string& prefix);

}  // namespace velt::mgr::codes
