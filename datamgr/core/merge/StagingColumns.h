#pragma once
// The staging column list: the 36 columns of ApplMainTemp that every writer
// of a new staged record fills by name, in this one fixed order. The readers
// of another database file, the workbook reader and the record editor's new
// record each write exactly these columns; the other ten columns of the
// table (citations_us, citations_other, site_from, origin_num, rv1,
// code_subject, url, filter_flag, state, seq) stay empty, seq being numbered
// by the table in the order the rows arrive.
//
// Plain constants; the statement text is made from them once.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velt::mgr {

inline constexpr std::size_t kStagingColumnCount = 36;

inline constexpr std::array<const char*, kStagingColumnCount> kStagingColumns = {
    "root_id",
    "subject_id",
    "title",
    "appl_num",
    "appl_date",
    "appl_country",
    "public_num",
    "public_date",
    "public_country",
    "anno_num",
    "anno_date",
    "anno_country",
    "reg_num",
    "reg_date",
    "reg_country",
    "patent_class",
    "code_importance",
    "code_tech",
    "code_value",
    "inventors",
    "inventors_country",
    "assignees",
    "assignees_country",
    "priority_nums",
    "priority_dates",
    "families",
    "ipc",
    "fis",
    "uscodes",
    "citations",
    "abstract",
    "review_comment",
    "claim_scope",
    "keyword",
    "valid_thru",
    "drawing_file",
};

// The position of a column in the list, or kStagingColumnCount when it is
// not one of them.
constexpr std::size_t stagingColumnIndex(std::string_view column) {
    for (std::size_t i = 0; i < kStagingColumnCount; ++i)
        if (column == kStagingColumns[i]) return i;
    return kStagingColumnCount;
}

// "INSERT INTO ApplMainTemp(root_id,...,drawing_file) VALUES(?,...,?)": one
// staged record, its 36 values bound in list order.
const std::string& stagingInsertSql();

}  // namespace velt::mgr
