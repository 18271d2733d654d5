#pragma once
// The main program's own numbered texts: messages of the shell that the
// frame's text table does not hold (export and file errors, the window
// registration). Registered with the forms runtime under the module
// "Orbinal"; each text may hold %1 for a file or folder name.

#include <QString>

namespace orbinal {

enum ShellStringId {
    IDS_CANNOT_CREATE_FILE_IN = 1001,  // %1: a folder
    IDS_CANNOT_WRITE_WORKBOOK,         // %1: the workbook file
    IDS_CANNOT_OPEN_WORKBOOK,          // %1: the workbook file
    IDS_CANNOT_WRITE_FILE,             // %1: a file of the working folder
    IDS_WINDOW_NOT_REGISTERED,         // no argument
    IDS_CANNOT_CREATE_DATABASE,        // %1: the database file
    IDS_CANNOT_READ_CHART_DATA,        // no argument
    IDS_CANNOT_READ_SUBJECTS,          // %1: the reason
    IDS_AGENT_NOT_STARTED,             // no argument
    IDS_NO_ANALYSIS_VIEW,              // %1: the analysis
    IDS_CANNOT_COPY_DATABASE,          // %1: the reason
    IDS_CANNOT_WRITE_REPORT,           // %1: the report page and the reason
    IDS_CANNOT_COPY_REPORT_PICTURE,    // %1: the picture beside the page and the reason
    IDS_CANNOT_WRITE_CHART_PICTURE,    // %1: the chart picture and the reason
    IDS_NO_SITE_ADDRESS,               // %1: the site
    IDS_CANNOT_OPEN_SITE,              // %1: the site and its address
    IDS_NO_WEB_BROWSER,                // %1: the site (its address follows on a line of its own)
    IDS_CANNOT_PRINT,                  // %1: the printer or the file printed to
    IDS_NO_REPORT_ROWS,                // no argument
    IDS_NO_FIELDS_CHOSEN,              // no argument
    IDS_FIELD_NOT_LISTED,              // %1: the column names refused
    IDS_CANNOT_OPEN_CHART_DATA,        // %1: the database's reason
    IDS_DATABASE_NOT_RECORDED,         // %1: the file that records it
    IDS_CHART_PICTURES_MISSING,        // %1: the missing pictures, one a line
    IDS_NO_HELP_FILE,                  // %1: where the help file was looked for
    IDS_CANNOT_OPEN_HELP_FILE,         // %1: the help file
    IDS_CANNOT_REGISTER_DATABASE,      // %1: the database file and the reason
    IDS_REVIEW_OF_ANOTHER_FILE,        // %1: the window's file and the file open, a line each
    IDS_CITATION_OF_ANOTHER_FILE,      // %1: the same
};

// Module name of the table in the forms runtime.
inline constexpr const char* kShellStringModule = "Orbinal";

// The text of id with %1 replaced by `arg` when given. Registers the table
// on first use.
QString ShellString(int id, const QString& arg = {});

}  // namespace orbinal
