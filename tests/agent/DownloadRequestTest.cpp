// Download requests and their site queries: deep copies, hit numbers, the
// summary of the reservation list and the field-search expression.

#include "agent/engine/CDownloadRequest.h"
#include "tests/agent/SearchSites.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velt::agent;
using velt::agent::test::SearchSites;
using Strings = std::vector<std::string>;

namespace {

// Passing a page size matters: a CSiteQuery built with one starts with twelve empty field texts,
// so tests can write m_pSearchFields[2] at once, while a default-built query has none to index.
// The caller owns the result and moves it into a request's m_pSiteQuery.
std::unique_ptr<CSiteQuery> Query(const std::string& db, int searchType, int numPerPage = 10) {
    auto query = std::make_unique<CSiteQuery>(numPerPage);
    query->m_strCurDbName = db;
    query->m_nSearchType = searchType;
    return query;
}

TEST(DownloadRequest, StartsEmptyAsARangeDownload) {
    const CDownloadRequest request;
    EXPECT_EQ(request.m_nDownloadType, CDownloadRequest::kDownloadRange);
    EXPECT_EQ(request.m_nDetailNumType, 0);
    EXPECT_EQ(request.m_nFromIndex, 0);
    EXPECT_EQ(request.m_nToIndex, 0);
    EXPECT_TRUE(request.m_pIndexes.empty());
    EXPECT_TRUE(request.m_pDetailPtNums.empty());
    EXPECT_EQ(request.m_pSiteQuery, nullptr);
    EXPECT_EQ(request.m_strLoginQuery, "");
    EXPECT_TRUE(CSiteQuery().m_pSearchFields.empty());
    EXPECT_EQ(CSiteQuery(20).m_pSearchFields, Strings(12));
    EXPECT_EQ(CSiteQuery(20).m_nNumPerPage, 20);
}

// The page counts from 1 and the row on it from 0, while hit numbers start at 1: (page - 1) * hits
// per page + row + 1. Page 3, row 4 with 10 per page gives 20 + 4 + 1 = 25.
TEST(DownloadRequest, HitNumbersCountOverPages) {
    EXPECT_EQ(CDownloadRequest::HitNumber(1, 0, 10), 1);
    EXPECT_EQ(CDownloadRequest::HitNumber(2, 0, 10), 11);
    EXPECT_EQ(CDownloadRequest::HitNumber(3, 4, 10), 25);
    EXPECT_EQ(CDownloadRequest::HitNumber(2, 2, 50), 53);
}

TEST(DownloadRequest, CopiesAreDeepAndIndependent) {
    CDownloadRequest source;
    source.m_nDownloadType = CDownloadRequest::kDownloadChosen;
    source.m_nDetailNumType = CDownloadRequest::kDetailByOrdinal;
    source.m_nFromIndex = 3;
    source.m_nToIndex = 12;
    source.m_pIndexes = {3, 7, 12};
    source.m_pDetailPtNums = {"1020030001", "1020030002"};
    source.m_strLoginQuery = "https://paid/login?id=x";
    // 30 differs from the helper's default of 10, so the hits-per-page check on the copy can't
    // pass by coincidence.
    source.m_pSiteQuery = Query("TESTSITE", 1, 30);
    source.m_pSiteQuery->m_strCurQuery = "laser%20printer";
    source.m_pSiteQuery->m_pSearchFields[2] = "rotor";
    source.m_pSiteQuery->m_pLinks = {"http://d/1", "http://d/2"};
    source.m_pSiteQuery->m_pNumbers = {"1", "2"};
    source.m_pSiteQuery->m_nPage = 4;
    source.m_pSiteQuery->m_nTotal = 120;
    source.m_pSiteQuery->m_nCount = 2;

    CDownloadRequest copy;
    // The target has no site query yet, so the assignment has to create one rather than fill an
    // existing one.
    copy = source;
    EXPECT_EQ(copy.m_nDownloadType, CDownloadRequest::kDownloadChosen);
    EXPECT_EQ(copy.m_nDetailNumType, CDownloadRequest::kDetailByOrdinal);
    EXPECT_EQ(copy.m_nFromIndex, 3);
    EXPECT_EQ(copy.m_nToIndex, 12);
    EXPECT_EQ(copy.m_pDetailPtNums, source.m_pDetailPtNums);
    EXPECT_EQ(copy.m_strLoginQuery, source.m_strLoginQuery);
    ASSERT_NE(copy.m_pSiteQuery, nullptr);
    // Both requests own their query through a smart pointer, so the copy needs an object of its
    // own. The ASSERT forms end the test here, before a null pointer would be dereferenced below.
    ASSERT_NE(copy.m_pSiteQuery.get(), source.m_pSiteQuery.get());
    // The request's copy takes the source query's hits per page.
    EXPECT_EQ(copy.m_pSiteQuery->m_nNumPerPage, 30);
    EXPECT_EQ(copy.m_pSiteQuery->m_strCurDbName, "TESTSITE");
    EXPECT_EQ(copy.m_pSiteQuery->m_strCurQuery, "laser%20printer");
    EXPECT_EQ(copy.m_pSiteQuery->m_nSearchType, 1);
    EXPECT_EQ(copy.m_pSiteQuery->m_pSearchFields[2], "rotor");
    EXPECT_EQ(copy.m_pSiteQuery->m_pLinks, source.m_pSiteQuery->m_pLinks);
    // Page, page arrays, count and total are not copied.
    EXPECT_EQ(copy.m_pSiteQuery->m_nPage, 0);
    EXPECT_TRUE(copy.m_pSiteQuery->m_pNumbers.empty());
    EXPECT_EQ(copy.m_pSiteQuery->m_nTotal, 0);
    EXPECT_EQ(copy.m_pSiteQuery->m_nCount, 0);

    // Changing the source afterwards leaves the copy alone.
    source.m_pIndexes[1] = 8;
    source.m_pSiteQuery->m_pSearchFields[2] = "blade";
    source.m_pSiteQuery->m_pLinks[0] = "changed";
    EXPECT_EQ(copy.m_pIndexes, (std::vector<std::int32_t>{3, 7, 12}));
    EXPECT_EQ(copy.m_pSiteQuery->m_pSearchFields[2], "rotor");
    EXPECT_EQ(copy.m_pSiteQuery->m_pLinks[0], "http://d/1");

    // Copy construction does the same; a request without chosen hits or
    // query gives a copy without them.
    const CDownloadRequest constructed(source);
    // The second index is 8 here because this copy was made after the source changed; the earlier
    // copy still holds 7.
    EXPECT_EQ(constructed.m_pIndexes, (std::vector<std::int32_t>{3, 8, 12}));
    CDownloadRequest bare;
    // The target still owns a query and three indexes from the first assignment, so this shows
    // that an empty source clears them instead of leaving old values behind.
    copy = bare;
    EXPECT_TRUE(copy.m_pIndexes.empty());
    EXPECT_EQ(copy.m_pSiteQuery, nullptr);
    copy = copy;
    EXPECT_EQ(copy.m_pSiteQuery, nullptr);
}

// Assigning a query directly differs from copying a request: the target keeps the page size it was
// built with, here 20 and not 50, whereas a request's copy took over the source's 30.
TEST(DownloadRequest, QueryCopyKeepsItsOwnHitsPerPageAndFieldCount) {
    CSiteQuery source(50);
    source.m_pSearchFields[11] = "last";
    source.m_strCurDbName = "A";
    CSiteQuery target(20);
    target.m_nPage = 3;
    target = source;
    EXPECT_EQ(target.m_nNumPerPage, 20);
    EXPECT_EQ(target.m_nPage, 3);
    EXPECT_EQ(target.m_pSearchFields[11], "last");
    // An empty query holds no field texts and takes none.
    CSiteQuery empty;
    empty = source;
    EXPECT_TRUE(empty.m_pSearchFields.empty());
    EXPECT_EQ(empty.m_strCurDbName, "A");
    // A source without field texts leaves the target's as they are.
    target.m_pSearchFields[0] = "kept";
    // Only the field texts are spared: the empty database name of the temporary still replaces
    // "A".
    target = CSiteQuery();
    EXPECT_EQ(target.m_pSearchFields[0], "kept");
    EXPECT_EQ(target.m_strCurDbName, "");
}

struct SummaryCase {
    const char* name;
    // By the expected texts, 0 is a general search, 1 a field search and 2 a number search;
    // another value leaves both the method and the search words blank.
    int searchType;
    // 1 stands for chosen hits, 2 for all and 3 for a range; only 3 prints the from and to
    // numbers.
    int downloadType;
    std::string query;         // as sent to the site
    std::string searchLine;    // "검색 방법 : ..." and "검색어 : ..."
    std::string downloadLine;  // "다운로드 방법 : ..." and "다운로드 범위 : ..."
};

TEST(DownloadRequest, SummaryTextsOfSearchAndDownloadTypes) {
    SearchSites sites;  // TESTSITE has GetBooleanField
    // The queries as the search window sends them: URL-encoded in the site's
    // code page (CP949 here); the summary shows them as typed.
    const std::string korean = "%B9%DD%B5%B5%C3%BC+%B1%E2%C6%C7";
    // A plus sign becomes a space and a valid %XX a byte, so "50%+off" reads "50% off": the
    // percent sign has no two hex digits after it and stays. The field search ignores the sent
    // query and builds its words from the field texts.
    const std::vector<SummaryCase> cases = {
        {"general search, range", 0, 3, korean, "일반검색\r\n      검색어 : 반도체 기판",
         "범위\r\n      다운로드 범위 : 5 ~ 24"},
        {"field search, all", 1, 2, korean, "필드검색\r\n      검색어 : 요약/rotor", "전체\r\n      다운로드 범위 : "},
        {"number search, chosen", 2, 1, "10-2001-0012345%2C+laser%20printer",
         "번호검색\r\n      검색어 : 10-2001-0012345, laser printer", "선택\r\n      다운로드 범위 : "},
        {"a % that encodes nothing stays", 0, 1, "50%+off", "일반검색\r\n      검색어 : 50% off",
         "선택\r\n      다운로드 범위 : "},
        {"unknown types", 7, 9, korean, "\r\n      검색어 : ", "\r\n      다운로드 범위 : "},
    };
    for (const SummaryCase& c : cases) {
        CDownloadRequest request;
        request.m_nDownloadType = c.downloadType;
        // The range is set in every case, so the blank range lines show that the other download
        // types leave it out.
        request.m_nFromIndex = 5;
        request.m_nToIndex = 24;
        request.m_pSiteQuery = Query("TESTSITE", c.searchType);
        request.m_pSiteQuery->m_strCurQuery = c.query;
        // Slot 1 holds the field's number and slot 2 its value, so the field search case prints
        // 요약/rotor. The other search types must not show them.
        request.m_pSiteQuery->m_pSearchFields[1] = "1";
        request.m_pSiteQuery->m_pSearchFields[2] = "rotor";
        EXPECT_EQ(request.GetSummaryText(), "   - DB : TESTSITE\r\n      검색 방법 : " + c.searchLine +
                                                "\r\n      다운로드 방법 : " + c.downloadLine)
            << c.name;
    }
}

struct FieldCase {
    const char* name;
    std::string db;
    // Twelve slots form four triples of operator, field number and value; triple i starts at slot
    // 3 * i. The first triple's operator is empty in these cases.
    Strings fields;
    std::string expected;
};

TEST(DownloadRequest, FieldSearchTextThroughTheSitesFieldNames) {
    SearchSites sites;  // names: 0 발명의명칭, 1 요약, 2 출원인
    // In the second case the operator AND is already in the text when the empty value of triple
    // two ends it, so the result keeps "AND " and never reaches gear. A field number outside the
    // names, such as 7 or -1, loses only the name: the slash and the value remain.
    const std::vector<FieldCase> cases = {
        {"two triples",
         "TESTSITE",
         {"", "2", "rotor", "AND", "0", "blade", "", "", "", "", "", ""},
         "출원인/rotor AND 발명의명칭/blade"},
        {"an empty value stops, counted among the filled",
         "TESTSITE",
         {"", "2", "rotor", "AND", "0", "", "OR", "1", "", "NOT", "1", "gear"},
         "출원인/rotor AND "},
        {"field number outside the names",
         "TESTSITE",
         {"", "7", "rotor", "OR", "-1", "gear", "", "", "", "", "", ""},
         "/rotor OR /gear"},
        {"nothing filled", "TESTSITE", Strings(12), ""},
        {"site without GetBooleanField", "DETAILONLY", {"", "1", "rotor", "", "", "", "", "", "", "", "", ""}, ""},
        {"site not in the list", "NOSUCHSITE", {"", "1", "rotor", "", "", "", "", "", "", "", "", ""}, ""},
    };
    for (const FieldCase& c : cases) {
        CDownloadRequest request;
        request.m_pSiteQuery = Query(c.db, 1);
        request.m_pSiteQuery->m_pSearchFields = c.fields;
        EXPECT_EQ(request.GetFieldSearchText(), c.expected) << c.name;
    }
    // No query, or a query without field texts.
    EXPECT_EQ(CDownloadRequest().GetFieldSearchText(), "");
    CDownloadRequest empty;
    empty.m_pSiteQuery = std::make_unique<CSiteQuery>();
    // The site is a known one, so the empty result comes from the missing field texts alone; slots
    // must not be read without checking that they exist.
    empty.m_pSiteQuery->m_strCurDbName = "TESTSITE";
    EXPECT_EQ(empty.GetFieldSearchText(), "");
}

// No SearchSites object is made here, so the name lookup has no list to use. The test relies on
// the earlier tests' lists being gone once their SearchSites objects are destroyed.
TEST(DownloadRequest, NoSiteListGivesNoFieldNames) {
    CDownloadRequest request;
    request.m_pSiteQuery = Query("TESTSITE", 1);
    request.m_pSiteQuery->m_pSearchFields[2] = "rotor";
    EXPECT_EQ(request.GetFieldSearchText(), "");
}

}  // namespace
