#pragma once
// The normalised values of a finished job's staged rows (ApplMainAgt):
// applicant countries and IPC codes in their normal forms, the two citation
// lists joined into `citations`, and the expiry year of each right in
// `valid_thru`. Only search-job rows get them; merged and imported rows keep
// what they bring. They are functions of the connection's statements, so
// that the job's hits are staged with their normal forms in one statement
// and every staged row is written once.

#include "platform/db/Connection.h"

#include <string>

namespace velt::mgr::intake {

// The joined citation lists: the US list alone when the other list is
// blank, else both with "|" between them.
std::string joinedCitations(const std::string& citationsUs, const std::string& citationsOther);

// Makes the normalising functions functions of the connection's statements;
// each gives its value trimmed, a blank one NULL, and reads NULL arguments as
// empty texts:
//   velt_quote(text)                 the text itself
//   velt_country_list(list)          NormaliseCountryList
//   velt_ipc_list(list)              NormaliseIpcList (nothing for a blank list)
//   velt_expiry_year(applNum, patentClass, applDate, annoDate, regDate)
//                                    expiryYearText(ExpiryYear(...))
//   velt_citations(us, other)        joinedCitations
// Throws DbError when the connection refuses them.
void registerStagingFunctions(velt::db::Connection& conn);

}  // namespace velt::mgr::intake
