#include "platform/text/Convert.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/text/Utf8.h"

namespace velt::text {

namespace {

// glibc converter names. Code page 51932 is EUC-JP with Microsoft's mapping,
// so that text converted from CP932 (wave dash, NEC row 13, IBM extensions)
// survives the trip; plain "EUC-JP" would refuse those characters.
const char* iconvName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Cp949:
            return "CP949";
        case Encoding::EucKr:
            return "EUC-KR";
        case Encoding::Cp932:
            return "CP932";
        case Encoding::EucJp:
            return "EUC-JP-MS";
        case Encoding::Utf16LE:
            return "UTF-16LE";
    }
    return "";
}

// Size of the smallest unit of the encoding: a bad unit is skipped whole.
std::size_t unitSize(Encoding encoding) {
    return encoding == Encoding::Utf16LE ? 2 : 1;
}

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(errno, std::generic_category(), std::string("iconv_open ") + from + " to " + to);
    }
    ~IconvHandle() { ::iconv_close(m_cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // Back to the initial shift state; a handle is reused across calls.
    void reset() { ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// iconv handles hold conversion state, so each thread keeps its own.
IconvHandle& handleFor(const char* to, const char* from) {
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<IconvHandle>> handles;
    auto& slot = handles[{to, from}];
    if (!slot) slot = std::make_unique<IconvHandle>(to, from);
    slot->reset();
    return *slot;
}

// The replacement character as bytes of `to`.
const std::string& replacementFor(Encoding to) {
    thread_local std::map<Encoding, std::string> cache;
    auto it = cache.find(to);
    if (it != cache.end()) return it->second;
    std::string bytes;
    if (to == Encoding::Utf8) {
        bytes = "\xEF\xBF\xBD";
    } else {
        IconvHandle& cd = handleFor(iconvName(to), "UTF-8");
        char in[] = "\xEF\xBF\xBD";
        char* inp = in;
        std::size_t inLeft = 3;
        char out[8];
        char* outp = out;
        std::size_t outLeft = sizeof out;
        if (::iconv(cd.get(), &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1)) {
            bytes.assign(out, outp);
        } else {
            bytes = to == Encoding::Utf16LE ? std::string("?\0", 2) : std::string("?");
        }
    }
    return cache.emplace(to, std::move(bytes)).first->second;
}

struct Probe {
    TextError::Kind kind;
    std::size_t length;  // input bytes to step over
};

// iconv reports a bad input sequence and a character the target lacks with the
// same EILSEQ. Reading the character at `pos` on its own tells them apart and
// gives the length to step over.
Probe probeAt(std::string_view input, std::size_t pos, Encoding from) {
    if (from == Encoding::Utf8) {
        const Utf8Step step = readUtf8(input, pos);
        if (step.status == Utf8Step::Status::Ok) return {TextError::Kind::Unrepresentable, step.length};
        return {step.status == Utf8Step::Status::Truncated ? TextError::Kind::TruncatedInput
                                                           : TextError::Kind::InvalidInput,
                step.length};
    }
    IconvHandle& cd = handleFor("UTF-32LE", iconvName(from));
    // Eight bytes hold a whole character of every encoding here.
    const std::size_t window = std::min<std::size_t>(8, input.size() - pos);
    char buffer[8];
    std::copy_n(input.data() + pos, window, buffer);
    char* inp = buffer;
    std::size_t inLeft = window;
    char out[4];  // room for exactly one character
    char* outp = out;
    std::size_t outLeft = sizeof out;
    const std::size_t r = ::iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
    const int err = errno;
    const std::size_t taken = window - inLeft;
    if (outLeft == 0 && taken > 0 && (r != static_cast<std::size_t>(-1) || err == E2BIG))
        return {TextError::Kind::Unrepresentable, taken};
    if (r == static_cast<std::size_t>(-1) && err == EINVAL && pos + window == input.size())
        return {TextError::Kind::TruncatedInput, input.size() - pos};
    return {TextError::Kind::InvalidInput, std::min(unitSize(from), input.size() - pos)};
}

// glibc's EUC-KR reads the bytes 0x80 to 0x9F as the C1 control characters,
// though they are no character of EUC-KR (its two-byte codes use 0xA1 to 0xFE
// only). They are marked here with 0xA0, which the converter refuses as a bad
// byte anywhere, also as the last byte (where a lead byte would read as a cut
// character), so they are reported with their offset or replaced like bad
// input of every other code page. Empty when the input holds none of them.
std::string markEucKrControlBytes(std::string_view input) {
    const auto isControl = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
    };
    if (std::none_of(input.begin(), input.end(), isControl)) return {};
    std::string marked(input);
    std::replace_if(marked.begin(), marked.end(), isControl, '\xA0');
    return marked;
}

// The text with each bad run of bytes (as readUtf8 delimits it) replaced by
// one U+FFFD.
std::string repairedUtf8(std::string_view input) {
    std::string out;
    out.reserve(input.size() + 16);
    for (std::size_t pos = 0; pos < input.size();) {
        const Utf8Step step = readUtf8(input, pos);
        if (step.status == Utf8Step::Status::Ok)
            out.append(input.substr(pos, step.length));
        else
            out += "\xEF\xBF\xBD";
        pos += step.length;
    }
    return out;
}

std::string convertWithIconv(std::string_view input, Encoding from, Encoding to, OnError onError) {
    // Fetched before the main handle: it may share that handle.
    const std::string& replacement = replacementFor(to);
    std::string out;
    out.resize(input.size() * 2 + 16);
    std::size_t outPos = 0;
    const auto append = [&](const std::string& bytes) {
        if (out.size() - outPos < bytes.size()) out.resize(out.size() * 2 + bytes.size());
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(outPos));
        outPos += bytes.size();
    };

    IconvHandle& cd = handleFor(iconvName(to), iconvName(from));
    // iconv's signature takes non-const input; it never writes through it.
    char* inp = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    bool flushed = false;
    while (true) {
        char* outp = out.data() + outPos;
        std::size_t outLeft = out.size() - outPos;
        // Once the input is used up, one call with no input writes any closing
        // shift sequence.
        const std::size_t r = inLeft > 0 ? ::iconv(cd.get(), &inp, &inLeft, &outp, &outLeft)
                                         : ::iconv(cd.get(), nullptr, nullptr, &outp, &outLeft);
        const int err = errno;
        outPos = static_cast<std::size_t>(outp - out.data());
        if (r != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                if (flushed) break;
                flushed = true;
            }
            continue;
        }
        if (err == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        const std::size_t offset = static_cast<std::size_t>(inp - input.data());
        if (err == EINVAL) {
            // The input ends inside a character.
            if (onError == OnError::Throw) throw TextError(TextError::Kind::TruncatedInput, offset, from, to);
            append(replacement);
            inLeft = 0;
            continue;
        }
        if (err == EILSEQ) {
            const Probe probe = probeAt(input, offset, from);
            if (onError == OnError::Throw) throw TextError(probe.kind, offset, from, to);
            append(replacement);
            inp += probe.length;
            inLeft -= probe.length;
            continue;
        }
        throw std::system_error(err, std::generic_category(), "iconv");
    }
    out.resize(outPos);
    return out;
}

}  // namespace

std::string convert(std::string_view input, Encoding from, Encoding to, OnError onError) {
    if (from == Encoding::Utf8) {
        // glibc's UTF-8 decoder accepts code points above U+10FFFF and the
        // old five- and six-byte forms, so UTF-8 is checked here, strictly.
        std::size_t bad = 0;
        if (!isValidUtf8(input, &bad)) {
            if (onError == OnError::Throw) {
                // A fault in the valid part before the bad bytes comes first.
                if (to != Encoding::Utf8) convertWithIconv(input.substr(0, bad), from, to, onError);
                const Utf8Step step = readUtf8(input, bad);
                throw TextError(step.status == Utf8Step::Status::Truncated ? TextError::Kind::TruncatedInput
                                                                           : TextError::Kind::InvalidInput,
                                bad, from, to);
            }
            std::string repaired = repairedUtf8(input);
            return to == Encoding::Utf8 ? repaired : convertWithIconv(repaired, from, to, onError);
        }
        if (to == Encoding::Utf8) return std::string(input);
    }
    if (from == Encoding::EucKr) {
        // Same length as the input, so every offset stays that of the input.
        const std::string marked = markEucKrControlBytes(input);
        if (!marked.empty()) return convertWithIconv(marked, from, to, onError);
    }
    return convertWithIconv(input, from, to, onError);
}

}  // namespace velt::text
