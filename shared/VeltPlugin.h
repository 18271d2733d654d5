#ifndef VELT_SHARED_VELTPLUGIN_H
#define VELT_SHARED_VELTPLUGIN_H
/*
 * The interface between the search agent and its site plug-ins.
 *
 * A site plug-in is a shared library named lib<DB_ID>.so that exports, with C
 * linkage, up to five entry points (GenerateSearchURL, ParsePatentList,
 * ParsePatentLinks, ParseDetailPatent and the optional GetBooleanField) and
 * the function VeltPluginLayoutVersion, which returns the value of
 * VELT_PLUGIN_LAYOUT_VERSION the plug-in was compiled with. The agent looks up
 * no entry point of a plug-in whose version differs from its own, so a
 * plug-in built against another layout of the records below is never called.
 *
 * The records are read-only views of the agent's site rules (the classes
 * CSearchUrlRule, CPatentListRule, CDetailPatentRule, CFieldRule and CRuleItem
 * of the agent's engine), built once while the site list loads. Members stand
 * in the order of those classes; every text is a NUL-terminated UTF-8 string
 * and is never NULL (an absent text is ""); a list is an array with its count
 * (NULL when the count is 0). A plug-in reads a record only
 * during the call that hands it over, keeps no pointer to it afterwards, and
 * never writes to it. Changing any member, its order or its type changes the
 * layout: raise VELT_PLUGIN_LAYOUT_VERSION with it.
 *
 * Pages reach the plug-in as UTF-8 bytes, a pointer and a length (no
 * terminator needed); the caller's page is never changed. Output buffers come
 * with their sizes in bytes, terminator included; a plug-in writes a
 * NUL-terminated text within that size and never cuts a UTF-8 character.
 *
 * Entry points may run at the same time on several of the agent's threads:
 * they keep no state between calls. Each returns an int, non-zero meaning
 * success.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELT_PLUGIN_LAYOUT_VERSION 1

#if defined(__GNUC__)
#define VELT_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define VELT_PLUGIN_EXPORT
#endif

/* Search variables of a search-address rule, by slot. */
#define VELT_SEARCH_VAR_COUNT 12
enum VeltSearchVar {
    VELT_VAR_PAGE = 0,
    VELT_VAR_QUERY = 1,
    VELT_VAR_TITLE = 2,
    VELT_VAR_ABS = 3,
    VELT_VAR_ASN = 4,
    VELT_VAR_IVN = 5,
    VELT_VAR_AGN = 6,
    VELT_VAR_FRP = 7,
    VELT_VAR_USRP = 8,
    VELT_VAR_FD = 9,
    VELT_VAR_CC = 10,
    VELT_VAR_IPC = 11
};

/*
 * The patent fields, in the order of ParseDetailPatent's output buffers. The
 * first 24 are the plug-in's outputs; FI is a field the configuration can name
 * but no plug-in writes. X(name) is applied to each name in order.
 */
/* clang-format off */
#define VELT_PATENT_FIELDS(X) \
    X(AppNum) X(AppDate) X(PriorityNum) X(PriorityDate) X(CountryCode) X(PatentClass) \
    X(Title) X(Inventor) X(Assignee) X(IPC) X(TechCode) X(PublicNum) X(PublicDate) \
    X(AnnouNum) X(AnnouDate) X(RegNum) X(RegDate) X(Importance) X(Family) X(Abstract) \
    X(USReference) X(ClamimScope) X(USCode) X(FoReference) X(FI)
/* clang-format on */

#define VELT_FIELD_INDEX_(name) VELT_FIELD_##name,
enum VeltPatentField { VELT_PATENT_FIELDS(VELT_FIELD_INDEX_) VELT_FIELD_NAME_COUNT };
#undef VELT_FIELD_INDEX_

/* ParseDetailPatent writes the first 24 fields (AppNum ... FoReference). */
#define VELT_DETAIL_OUTPUT_COUNT 24

/* GetBooleanField: the agent passes this many name buffers. */
#define VELT_BOOLEAN_FIELD_COUNT 40

/* One entry of search_url.cfg. */
typedef struct VeltSearchUrlRule {
    const char* m_astrVar[VELT_SEARCH_VAR_COUNT]; /* by VeltSearchVar slot */
    const char* m_strUrlTemplate;
    const char* m_strSearchType; /* "QUICK", "ADVANCED", "NUMBER", "SPECIAL"; "" for an empty slot */
    const char* m_strPatentNumPre;
    const char* m_strPatentNumPost;
    int32_t m_nNumPerPage;
    const char* m_strHomePageUrl;
} VeltSearchUrlRule;

/* The entry of patent_list.cfg. */
typedef struct VeltPatentListRule {
    const char* m_strListPosPre;
    const char* m_strListPosPost;
    const char* m_strListSep;
    const char* m_strFiledSep;
    const char* m_strTotalNumPre;
    const char* m_strTotalNumPost;
    const char* m_strListType;
    int32_t m_bRemoveTag;
    int32_t m_nPnPos;
    int32_t m_nTitlePos;
    int32_t m_nNumPerPage; /* the number of buffers ParsePatentList and ParsePatentLinks receive */
    int32_t m_nMaxPage;
    const char* m_strLinkPre;
    const char* m_strLinkPost;
    int32_t m_nLinkNumType; /* 1 "PN", 2 "SEQ", 0 other */
    const char* m_strUrlPrefix;
} VeltPatentListRule;

/* One way to cut a field out of a page. */
typedef struct VeltRuleItem {
    const char* m_strStartMark;
    const char* m_strEndMark;
    const char* m_strInnerStart;
    const char* m_strInnerEnd;
} VeltRuleItem;

/* The rule of one patent field: its items in the order written. */
typedef struct VeltFieldRule {
    const char* m_strName; /* a field name without "|", e.g. "Title" */
    int32_t m_nRuleKind;   /* 1 one item, 2 several */
    const char* m_strDelimiter;
    const VeltRuleItem* m_lstItems;
    int32_t m_nItemCount;
} VeltFieldRule;

/* The entry of detail_patent.cfg: at most one field rule per field name. */
typedef struct VeltDetailPatentRule {
    int32_t m_bRemoveTag;
    const char* m_strPatentType; /* "SPECIAL": the site's pages are not cut */
    const VeltFieldRule* m_lstFields;
    int32_t m_nFieldCount;
} VeltDetailPatentRule;

/*
 * GenerateSearchURL: writes the search address for the rule and the twelve
 * search values (by VeltSearchVar slot) into pszUrl, at most nUrlSize bytes
 * with the terminator. The caller empties the buffer first.
 */
typedef int (*VeltGenerateSearchURLFn)(const VeltSearchUrlRule* pRule, const char* const* apszValues, char* pszUrl,
                                       int32_t nUrlSize);

/*
 * ParsePatentList: cuts up to pRule->m_nNumPerPage hits out of a result page:
 * the patent numbers into apszNumbers (nNumberSize bytes each) and the titles
 * into apszTitles (nTitleSize bytes each); stores the site's total number of
 * hits in *pnTotal and the number of hits written in *pnCount. The caller sets
 * both counts to 0 first.
 */
typedef int (*VeltParsePatentListFn)(const VeltPatentListRule* pRule, const char* pPage, size_t nPageLength,
                                     char* const* apszNumbers, char* const* apszTitles, int32_t nNumberSize,
                                     int32_t nTitleSize, int32_t* pnTotal, int32_t* pnCount);

/*
 * ParsePatentLinks: writes the detail link of each hit of a result page into
 * apszLinks (pRule->m_nNumPerPage buffers of nLinkSize bytes) and their number
 * into *pnCount, which the caller sets to 0 first.
 */
typedef int (*VeltParsePatentLinksFn)(const VeltPatentListRule* pRule, const char* pPage, size_t nPageLength,
                                      char* const* apszLinks, int32_t nLinkSize, int32_t* pnCount);

/*
 * ParseDetailPatent: cuts the 24 fields AppNum ... FoReference of a detail
 * page into the first 24 buffers of apszFields, buffer i holding at most
 * anFieldSizes[i] bytes with its terminator. Returns 0 when the page is not
 * cut. Buffers of fields the plug-in does not write keep what the caller put
 * there.
 */
typedef int (*VeltParseDetailPatentFn)(const VeltDetailPatentRule* pRule, const char* pPage, size_t nPageLength,
                                       char* const* apszFields, const int32_t* anFieldSizes);

/*
 * GetBooleanField (optional): writes the names of the site's search fields
 * into apszNames (VELT_BOOLEAN_FIELD_COUNT buffers of nNameSize bytes, each
 * emptied by the caller) and returns their number; 0 or less means none.
 */
typedef int (*VeltGetBooleanFieldFn)(const VeltDetailPatentRule* pRule, char* const* apszNames, int32_t nNameSize);

/* VeltPluginLayoutVersion: VELT_PLUGIN_LAYOUT_VERSION as the plug-in knew it. */
typedef int (*VeltPluginLayoutVersionFn)(void);

/* The entry points as a plug-in defines them. */
VELT_PLUGIN_EXPORT int VeltPluginLayoutVersion(void);
VELT_PLUGIN_EXPORT int GenerateSearchURL(const VeltSearchUrlRule* pRule, const char* const* apszValues, char* pszUrl,
                                         int32_t nUrlSize);
VELT_PLUGIN_EXPORT int ParsePatentList(const VeltPatentListRule* pRule, const char* pPage, size_t nPageLength,
                                       char* const* apszNumbers, char* const* apszTitles, int32_t nNumberSize,
                                       int32_t nTitleSize, int32_t* pnTotal, int32_t* pnCount);
VELT_PLUGIN_EXPORT int ParsePatentLinks(const VeltPatentListRule* pRule, const char* pPage, size_t nPageLength,
                                        char* const* apszLinks, int32_t nLinkSize, int32_t* pnCount);
VELT_PLUGIN_EXPORT int ParseDetailPatent(const VeltDetailPatentRule* pRule, const char* pPage, size_t nPageLength,
                                         char* const* apszFields, const int32_t* anFieldSizes);
VELT_PLUGIN_EXPORT int GetBooleanField(const VeltDetailPatentRule* pRule, char* const* apszNames, int32_t nNameSize);

/* The exported names, for looking the entry points up. */
#define VELT_ENTRY_GENERATE_SEARCH_URL "GenerateSearchURL"
#define VELT_ENTRY_PARSE_PATENT_LIST "ParsePatentList"
#define VELT_ENTRY_PARSE_PATENT_LINKS "ParsePatentLinks"
#define VELT_ENTRY_PARSE_DETAIL_PATENT "ParseDetailPatent"
#define VELT_ENTRY_GET_BOOLEAN_FIELD "GetBooleanField"
#define VELT_ENTRY_LAYOUT_VERSION "VeltPluginLayoutVersion"

#ifdef __cplusplus
}
#endif

#endif /* VELT_SHARED_VELTPLUGIN_H */
