/*
 * Supplies the program's own texts by number and prepares the forms runtime at start. Lookups and
 * start-up both go through one guarded registration, so a text can be asked for before
 * initialiseValueProgram has run. Start-up registers the table before naming it as the default.
 */
#include "value/ui/ValueStrings.h"

#include "platform/forms/App.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/StringTable.h"

#include <mutex>
#include <utility>
#include <vector>

namespace velt::value {

void registerValueStrings() {
    static std::once_flag once;
    // Threads that arrive together wait for the first to finish. If the registration throws, the
    // flag stays unset and the next call tries again.
    std::call_once(once, [] {
        velt::forms::registerStringTable(kValueStringModule, {
                                                                 {1043, "출원인 국적"},
                                                                 {1045, "기술특성코드"},
                                                                 {1098, "출원인 국적"},
                                                                 {1101, "기술특성코드"},
                                                                 {1269, "잘못 입력하셨습니다."},
                                                                 {1270, "(입력예:KR1999-1234567, JP2001-2134567)"},
                                                                 {1317, "기술특성코드"},
                                                                 {1318, "기술평가"},
                                                             });
    });
}

std::string LoadResString(int id) {
    registerValueStrings();
    // The qualified name picks the runtime's two-argument function; unqualified, the name would
    // find this one-argument function and not compile.
    return velt::forms::LoadResString(kValueStringModule, id);
}

void initialiseValueProgram() {
    velt::forms::initialiseFormsRuntime();
    registerValueStrings();
    velt::forms::setDefaultStringTable(kValueStringModule);
    velt::forms::App.setTitle(kProgramTitle);
}

}  // namespace velt::value
