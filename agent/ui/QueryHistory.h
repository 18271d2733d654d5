#pragma once
// The queries (or patent numbers) a user searched a site with, per subject:
// the last ten of each site, kept in the analysis database and offered again
// in the drop-down over the cell being edited.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace velt::agent::ui {

// The two histories: of the general search and of the number search.
enum class HistoryTable { Query, Number };

// One site's history. `m_bLoaded` tells whether the stored rows were read:
// a site whose rows could not be read is never written back, so a failed
// read cannot wipe what the database holds.
struct CQueryHistory {
    struct Entry {
        std::string m_strText;
        std::time_t m_tUsed = 0;
    };
    std::vector<Entry> m_entries;  // newest first as loaded; then in place
    bool m_bLoaded = false;
};

inline constexpr int kMaxHistory = 10;

// The table's name.
const char* HistoryTableName(HistoryTable table);

// Trims blanks (space, tab, CR, LF) at both ends.
std::string TrimBlanks(const std::string& text);

// Records a used text: trimmed at both ends; nothing for an empty text. The
// same text (byte for byte) only gets the new time; otherwise the text is
// appended while there are fewer than ten, else it replaces the oldest
// entry (the first of equally old ones). Returns whether anything changed.
bool RecordQuery(CQueryHistory& history, const std::string& text, std::time_t now);

// Reads the ten newest rows of (subject, site), newest first, from the
// analysis database (data source "velt2"); creates the table in a database
// that lacks it. False, the history empty and not loaded, when the database
// cannot be read.
bool LoadHistory(HistoryTable table, std::int32_t nSubjectId, const std::string& strSite, CQueryHistory& history);

// Rewrites the rows of (subject, site) from the history in one transaction,
// values bound. Nothing for a history that was not loaded. False when the
// database could not be written (the stored rows are then unchanged).
bool SaveHistory(HistoryTable table, std::int32_t nSubjectId, const std::string& strSite,
                 const CQueryHistory& history);

// "YYYY-MM-DD HH:MM:SS" in local time, and back (0 for a text that is not one).
std::string HistoryTimeText(std::time_t t);
std::time_t ParseHistoryTime(const std::string& text);

}  // namespace velt::agent::ui
