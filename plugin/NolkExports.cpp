// The entry points of NOLK. NOLK cuts detail pages only: it builds no search
// address and reads no result list, so those entries answer success and
// produce nothing, and it has no search-field names (no GetBooleanField).

#include "plugin/DetailPatentParser.h"
#include "shared/VeltPlugin.h"

extern "C" {

VELT_PLUGIN_EXPORT int VeltPluginLayoutVersion(void) {
    return VELT_PLUGIN_LAYOUT_VERSION;
}

VELT_PLUGIN_EXPORT int GenerateSearchURL(const VeltSearchUrlRule*, const char* const*, char*, int32_t) {
    return 1;
}

VELT_PLUGIN_EXPORT int ParsePatentList(const VeltPatentListRule*, const char*, size_t, char* const*, char* const*,
                                       int32_t, int32_t, int32_t*, int32_t*) {
    return 1;
}

VELT_PLUGIN_EXPORT int ParsePatentLinks(const VeltPatentListRule*, const char*, size_t, char* const*, int32_t,
                                        int32_t*) {
    return 1;
}

VELT_PLUGIN_EXPORT int ParseDetailPatent(const VeltDetailPatentRule* pRule, const char* pPage, size_t nPageLength,
                                         char* const* apszFields, const int32_t* anFieldSizes) {
    // No exception may cross into the caller; a page that cannot be worked
    // through (no memory) counts as not cut.
    try {
        const std::string_view page = pPage ? std::string_view(pPage, nPageLength) : std::string_view();
        return velt::nolk::ParseDetailPatentRule(pRule, page, apszFields, anFieldSizes);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
