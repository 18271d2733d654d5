/*
 * A site plug-in for the search engine's tests, built against the shared
 * plug-in header. It reads its rules the simple way a real site plug-in
 * would:
 * - GenerateSearchURL: the template, then "?" or "&", the variable name of
 *   each slot the rule names (m_astrVar), "=" and the slot's value; a rule
 *   with an empty template writes nothing.
 * - ParsePatentList: the total between TOTAL_NUM_PRE and TOTAL_NUM_POST; the
 *   list between LIST_POS_PRE and LIST_POS_POST, hits separated by LIST_SEP,
 *   fields of a hit by FILED_SEP; the number at PN_POS and the title at
 *   TITLE_POS (from 0), blanks trimmed.
 * - ParsePatentLinks: each text between LINK_PRE and the next LINK_POST.
 * - ParseDetailPatent: 0 for the type "SPECIAL"; without field rules, the
 *   page it received into the Abstract buffer; otherwise each named field
 *   between the start and end marks of its first item.
 * - GetBooleanField: three Korean field names.
 * Built a second time with SAVED_FILE_PLUGIN, without ParsePatentList, as
 * the plug-in of a form of saved files (which searches nothing).
 * At most m_nNumPerPage entries are written; every text stays within its
 * buffer.
 */
#define _GNU_SOURCE
#include "shared/VeltPlugin.h"

#include <stdlib.h>
#include <string.h>

static const char* kFieldNames[VELT_DETAIL_OUTPUT_COUNT] = {
    "AppNum",   "AppDate",    "PriorityNum", "PriorityDate", "CountryCode", "PatentClass", "Title",     "Inventor",
    "Assignee", "IPC",        "TechCode",    "PublicNum",    "PublicDate",  "AnnouNum",    "AnnouDate", "RegNum",
    "RegDate",  "Importance", "Family",      "Abstract",     "USReference", "ClamimScope", "USCode",    "FoReference"};

/* A piece of the page: pointer and length. */
typedef struct {
    const char* p;
    size_t n;
} Span;

static void Copy(char* out, int32_t size, const char* p, size_t n) {
    if (size <= 0) return;
    if (n > (size_t)size - 1) n = (size_t)size - 1;
    memcpy(out, p, n);
    out[n] = '\0';
}

static void Append(char* out, int32_t size, const char* text) {
    size_t used = strnlen(out, (size_t)size);
    size_t n = strlen(text);
    if (used + n > (size_t)size - 1) n = (size_t)size - 1 - used;
    memcpy(out + used, text, n);
    out[used + n] = '\0';
}

static Span Trim(Span s) {
    while (s.n > 0 && (s.p[0] == ' ' || s.p[0] == '\t' || s.p[0] == '\r' || s.p[0] == '\n')) {
        ++s.p;
        --s.n;
    }
    while (s.n > 0 && (s.p[s.n - 1] == ' ' || s.p[s.n - 1] == '\t' || s.p[s.n - 1] == '\r' || s.p[s.n - 1] == '\n'))
        --s.n;
    return s;
}

/* The text after `pre` up to `post` (an empty marker: the start or the end). */
static int Between(Span in, const char* pre, const char* post, Span* out) {
    const char* begin = in.p;
    if (pre[0] != '\0') {
        const char* at = memmem(in.p, in.n, pre, strlen(pre));
        if (!at) return 0;
        begin = at + strlen(pre);
    }
    size_t rest = in.n - (size_t)(begin - in.p);
    const char* end = begin + rest;
    if (post[0] != '\0') {
        end = memmem(begin, rest, post, strlen(post));
        if (!end) return 0;
    }
    out->p = begin;
    out->n = (size_t)(end - begin);
    return 1;
}

#ifndef SAVED_FILE_PLUGIN
/* Piece `index` of `in` cut at `sep` (for the list parser alone). */
static int Piece(Span in, const char* sep, int index, Span* out) {
    size_t sepLength = strlen(sep);
    Span rest = in;
    for (int i = 0;; ++i) {
        const char* at = sepLength ? memmem(rest.p, rest.n, sep, sepLength) : NULL;
        size_t n = at ? (size_t)(at - rest.p) : rest.n;
        if (i == index) {
            out->p = rest.p;
            out->n = n;
            return 1;
        }
        if (!at) return 0;
        rest.p = at + sepLength;
        rest.n -= n + sepLength;
    }
}
#endif

VELT_PLUGIN_EXPORT int VeltPluginLayoutVersion(void) {
    return VELT_PLUGIN_LAYOUT_VERSION;
}

VELT_PLUGIN_EXPORT int GenerateSearchURL(const VeltSearchUrlRule* pRule, const char* const* apszValues, char* pszUrl,
                                         int32_t nUrlSize) {
    if (pRule->m_strUrlTemplate[0] == '\0') return 1;
    Copy(pszUrl, nUrlSize, pRule->m_strUrlTemplate, strlen(pRule->m_strUrlTemplate));
    for (int i = 0; i < VELT_SEARCH_VAR_COUNT; ++i) {
        if (pRule->m_astrVar[i][0] == '\0') continue;
        Append(pszUrl, nUrlSize, strchr(pszUrl, '?') ? "&" : "?");
        Append(pszUrl, nUrlSize, pRule->m_astrVar[i]);
        Append(pszUrl, nUrlSize, "=");
        Append(pszUrl, nUrlSize, apszValues[i]);
    }
    return 1;
}

#ifndef SAVED_FILE_PLUGIN
VELT_PLUGIN_EXPORT int ParsePatentList(const VeltPatentListRule* pRule, const char* pPage, size_t nPageLength,
                                       char* const* apszNumbers, char* const* apszTitles, int32_t nNumberSize,
                                       int32_t nTitleSize, int32_t* pnTotal, int32_t* pnCount) {
    Span page = {pPage, nPageLength};
    Span total;
    if (Between(page, pRule->m_strTotalNumPre, pRule->m_strTotalNumPost, &total)) {
        char digits[16];
        Copy(digits, sizeof digits, total.p, total.n);
        *pnTotal = atoi(digits);
    }
    Span list;
    if (!Between(page, pRule->m_strListPosPre, pRule->m_strListPosPost, &list)) return 1;
    int32_t count = 0;
    Span hit;
    for (int i = 0; count < pRule->m_nNumPerPage && Piece(list, pRule->m_strListSep, i, &hit); ++i) {
        Span number, title;
        if (Trim(hit).n == 0) continue;
        if (!Piece(hit, pRule->m_strFiledSep, pRule->m_nPnPos, &number)) continue;
        if (!Piece(hit, pRule->m_strFiledSep, pRule->m_nTitlePos, &title)) title.n = 0;
        number = Trim(number);
        title = Trim(title);
        Copy(apszNumbers[count], nNumberSize, number.p, number.n);
        Copy(apszTitles[count], nTitleSize, title.p, title.n);
        ++count;
    }
    *pnCount = count;
    return 1;
}

#endif

VELT_PLUGIN_EXPORT int ParsePatentLinks(const VeltPatentListRule* pRule, const char* pPage, size_t nPageLength,
                                        char* const* apszLinks, int32_t nLinkSize, int32_t* pnCount) {
    Span rest = {pPage, nPageLength};
    int32_t count = 0;
    Span link;
    while (count < pRule->m_nNumPerPage && pRule->m_strLinkPre[0] != '\0' &&
           Between(rest, pRule->m_strLinkPre, pRule->m_strLinkPost, &link)) {
        Copy(apszLinks[count++], nLinkSize, link.p, link.n);
        size_t used = (size_t)(link.p + link.n - rest.p);
        rest.p += used;
        rest.n -= used;
    }
    *pnCount = count;
    return 1;
}

VELT_PLUGIN_EXPORT int ParseDetailPatent(const VeltDetailPatentRule* pRule, const char* pPage, size_t nPageLength,
                                         char* const* apszFields, const int32_t* anFieldSizes) {
    if (strcmp(pRule->m_strPatentType, "SPECIAL") == 0) return 0;
    if (pRule->m_nFieldCount == 0) {
        Copy(apszFields[VELT_FIELD_Abstract], anFieldSizes[VELT_FIELD_Abstract], pPage, nPageLength);
        return 1;
    }
    Span page = {pPage, nPageLength};
    for (int f = 0; f < pRule->m_nFieldCount; ++f) {
        const VeltFieldRule* field = &pRule->m_lstFields[f];
        for (int i = 0; i < VELT_DETAIL_OUTPUT_COUNT; ++i) {
            Span value;
            if (strcmp(field->m_strName, kFieldNames[i]) != 0 || field->m_nItemCount < 1) continue;
            if (Between(page, field->m_lstItems[0].m_strStartMark, field->m_lstItems[0].m_strEndMark, &value)) {
                value = Trim(value);
                Copy(apszFields[i], anFieldSizes[i], value.p, value.n);
            }
        }
    }
    return 1;
}

VELT_PLUGIN_EXPORT int GetBooleanField(const VeltDetailPatentRule* pRule, char* const* apszNames, int32_t nNameSize) {
    static const char* kNames[] = {"발명의명칭", "요약", "출원인"};
    (void)pRule;
    for (int i = 0; i < 3; ++i) Copy(apszNames[i], nNameSize, kNames[i], strlen(kNames[i]));
    return 3;
}
