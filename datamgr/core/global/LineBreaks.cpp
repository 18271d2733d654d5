#include "datamgr/core/global/LineBreaks.h"

namespace velt::mgr {

std::string normaliseBreaks(const std::string& text) {
    std::string cr;  // CR LF and LF become CR
    cr.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            cr += '\r';
            ++i;
        } else {
            cr += text[i] == '\n' ? '\r' : text[i];
        }
    }
    std::string single;  // CR CR becomes CR, pairs taken left to right
    single.reserve(cr.size());
    for (std::size_t i = 0; i < cr.size(); ++i) {
        single += cr[i];
        if (cr[i] == '\r' && i + 1 < cr.size() && cr[i + 1] == '\r') ++i;
    }
    std::string out;  // CR becomes CR LF
    out.reserve(single.size() + single.size() / 8);
    for (char c : single) {
        out += c;
        if (c == '\r') out += '\n';
    }
    return out;
}

}  // namespace velt::mgr
