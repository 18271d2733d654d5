/*
 * A site plug-in for the agent's tests: every entry point writes back, member
 * by member, the record it received, so a test can compare what the plug-in
 * read with what the configuration said.
 *
 * It does not include the shared plug-in header on purpose: it carries its
 * own copy of the records' layout as version 1 of that header declared it,
 * as a plug-in compiled against that version would. A change of the header's
 * layout that keeps the version number makes this plug-in read other members
 * than the agent wrote, and the echo tests fail; raising the version makes the
 * agent refuse this plug-in, and the loader tests fail until this copy is
 * brought up to date with the new layout.
 *
 * Built four times: as is, with ECHO_LAYOUT_VERSION 2 (a plug-in of another
 * layout), with ECHO_NO_LAYOUT_VERSION (a library that states no layout) and
 * with ECHO_NO_BOOLEAN_FIELD (no GetBooleanField).
 */
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifndef ECHO_LAYOUT_VERSION
#define ECHO_LAYOUT_VERSION 1
#endif

#define EXPORT __attribute__((visibility("default")))

typedef struct {
    const char* vars[12];
    const char* urlTemplate;
    const char* searchType;
    const char* patentNumPre;
    const char* patentNumPost;
    int32_t numPerPage;
    const char* homePageUrl;
} UrlRuleV1;

typedef struct {
    const char* listPosPre;
    const char* listPosPost;
    const char* listSep;
    const char* filedSep;
    const char* totalNumPre;
    const char* totalNumPost;
    const char* listType;
    int32_t removeTag;
    int32_t pnPos;
    int32_t titlePos;
    int32_t numPerPage;
    int32_t maxPage;
    const char* linkPre;
    const char* linkPost;
    int32_t linkNumType;
    const char* urlPrefix;
} ListRuleV1;

typedef struct {
    const char* startMark;
    const char* endMark;
    const char* innerStart;
    const char* innerEnd;
} ItemV1;

typedef struct {
    const char* name;
    int32_t kind;
    const char* delimiter;
    const ItemV1* items;
    int32_t itemCount;
} FieldV1;

typedef struct {
    int32_t removeTag;
    const char* patentType;
    const FieldV1* fields;
    int32_t fieldCount;
} DetailRuleV1;

/* A text written into a caller's buffer, never past its size. */
typedef struct {
    char* buffer;
    size_t size;
    size_t length;
} Echo;

static void Start(Echo* echo, char* buffer, int32_t size) {
    echo->buffer = buffer;
    echo->size = size > 0 ? (size_t)size : 0;
    echo->length = 0;
    if (echo->size > 0) buffer[0] = '\0';
}

static void Put(Echo* echo, const char* format, ...) {
    va_list args;
    int n;
    if (echo->length + 1 >= echo->size) return;
    va_start(args, format);
    n = vsnprintf(echo->buffer + echo->length, echo->size - echo->length, format, args);
    va_end(args);
    if (n < 0) return;
    echo->length += (size_t)n;
    if (echo->length >= echo->size) echo->length = echo->size - 1;
}

static void PutUrlRule(Echo* e, const UrlRuleV1* r) {
    int i;
    for (i = 0; i < 12; ++i) Put(e, "var%d=%s\n", i, r->vars[i]);
    Put(e, "template=%s\ntype=%s\npre=%s\npost=%s\nperpage=%d\nhome=%s\n", r->urlTemplate, r->searchType,
        r->patentNumPre, r->patentNumPost, (int)r->numPerPage, r->homePageUrl);
}

static void PutListRule(Echo* e, const ListRuleV1* r) {
    Put(e, "pospre=%s\npospost=%s\nlistsep=%s\nfiledsep=%s\ntotalpre=%s\ntotalpost=%s\nlisttype=%s\n", r->listPosPre,
        r->listPosPost, r->listSep, r->filedSep, r->totalNumPre, r->totalNumPost, r->listType);
    Put(e, "removetag=%d\npnpos=%d\ntitlepos=%d\nperpage=%d\nmaxpage=%d\n", (int)r->removeTag, (int)r->pnPos,
        (int)r->titlePos, (int)r->numPerPage, (int)r->maxPage);
    Put(e, "linkpre=%s\nlinkpost=%s\nlinktype=%d\nprefix=%s\n", r->linkPre, r->linkPost, (int)r->linkNumType,
        r->urlPrefix);
}

static void PutDetailRule(Echo* e, const DetailRuleV1* r) {
    int f, i;
    Put(e, "removetag=%d\ntype=%s\n", (int)r->removeTag, r->patentType);
    for (f = 0; f < r->fieldCount; ++f) {
        const FieldV1* field = &r->fields[f];
        Put(e, "field=%s kind=%d delimiter=[%s]\n", field->name, (int)field->kind, field->delimiter);
        for (i = 0; i < field->itemCount; ++i)
            Put(e, " item=[%s][%s][%s][%s]\n", field->items[i].startMark, field->items[i].endMark,
                field->items[i].innerStart, field->items[i].innerEnd);
    }
}

static void PutPage(Echo* e, const char* page, size_t length) {
    size_t room = e->size > e->length ? e->size - e->length - 1 : 0;
    size_t n = length < room ? length : room;
    if (e->size == 0) return;
    memcpy(e->buffer + e->length, page, n);
    e->length += n;
    e->buffer[e->length] = '\0';
}

#ifndef ECHO_NO_LAYOUT_VERSION
EXPORT int VeltPluginLayoutVersion(void) { return ECHO_LAYOUT_VERSION; }
#endif

EXPORT int GenerateSearchURL(const UrlRuleV1* rule, const char* const* values, char* url, int32_t size) {
    Echo e;
    int i;
    Start(&e, url, size);
    PutUrlRule(&e, rule);
    for (i = 0; i < 12; ++i) Put(&e, "value%d=%s\n", i, values[i]);
    return 1;
}

EXPORT int ParsePatentList(const ListRuleV1* rule, const char* page, size_t length, char* const* numbers,
                           char* const* titles, int32_t numberSize, int32_t titleSize, int32_t* total,
                           int32_t* count) {
    Echo e;
    if (rule->numPerPage < 1) return 0;
    Start(&e, numbers[0], numberSize);
    PutListRule(&e, rule);
    Start(&e, titles[0], titleSize);
    PutPage(&e, page, length);
    *total = (int32_t)length;
    *count = 1;
    return 1;
}

EXPORT int ParsePatentLinks(const ListRuleV1* rule, const char* page, size_t length, char* const* links,
                            int32_t linkSize, int32_t* count) {
    Echo e;
    if (rule->numPerPage < 1) return 0;
    Start(&e, links[0], linkSize);
    PutListRule(&e, rule);
    PutPage(&e, page, length);
    *count = 1;
    return 1;
}

EXPORT int ParseDetailPatent(const DetailRuleV1* rule, const char* page, size_t length, char* const* fields,
                             const int32_t* sizes) {
    Echo e;
    Start(&e, fields[0], sizes[0]);
    PutDetailRule(&e, rule);
    Start(&e, fields[1], sizes[1]);
    PutPage(&e, page, length);
    return 1;
}

#ifndef ECHO_NO_BOOLEAN_FIELD
EXPORT int GetBooleanField(const DetailRuleV1* rule, char* const* names, int32_t nameSize) {
    Echo e;
    int f;
    for (f = 0; f < rule->fieldCount && f < 40; ++f) {
        Start(&e, names[f], nameSize);
        Put(&e, "%s", rule->fields[f].name);
    }
    return f;
}
#endif
