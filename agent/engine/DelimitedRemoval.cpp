#include "agent/engine/DelimitedRemoval.h"

#include "platform/text/Replace.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace velt::agent {

namespace {

// How the literal loop sees the rest of the page after it has found pieces
// 1..K: the text as it was, each piece removed in turn wherever it occurs.
// An occurrence of a piece ends with `close` and holds no other `close` (the
// piece reaches to the first one after its opening), so it is the end of a
// segment: a removal cuts a segment's end off, and what stays of the segment
// joins the next one. Every segment is therefore changed only by pieces
// that are a suffix of it, and a segment that holds `close` only at its end
// stays such a segment until its own turn comes.
//
// A segment carries the number of pieces it has been checked against
// (`done`); checking it against the later ones is done when it is needed.
// Its text is kept reversed: a join puts the text before a segment in front
// of it, which is then an append, and its end (where pieces are looked for)
// is at the start. Only the last bytes of a segment, as many as the longest
// piece, can be the end of a piece, so a check reads no more than those.
class Remover {
public:
    Remover(std::string_view open, std::string_view close) : m_open(open), m_close(close) {}

    std::string run(std::string_view text) {
        load(std::string(text), 0);
        std::string out;
        while (!exhausted()) {
            Segment front = advance(next(), m_pieces.size());
            std::string text(front.rtext.rbegin(), front.rtext.rend());
            if (m_open.size() > 1) pullBackOpening(out, text);
            const std::size_t at = text.find(m_open);
            if (front.tail || at == std::string::npos) {
                // No opening, or no close after it: the text stays.
                out += text;
                if (front.tail) break;
                continue;
            }
            if (text.size() - m_close.size() < at + m_open.size()) {
                // The segment's close overlaps the opening ("<!-->"): the
                // piece reaches into the following segments.
                if (!literalPiece(out, text, at)) break;
                continue;
            }
            out.append(text, 0, at);
            addPiece(text.substr(at));
        }
        return out;
    }

private:
    struct Segment {
        std::string rtext;     // the text, reversed
        std::size_t done = 0;  // pieces it has been checked against
        bool tail = false;     // the end of the text, without close
    };

    static std::string reversed(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

    // The rest of the page from `text`, whose segments have been checked
    // against the first `done` pieces.
    void load(std::string text, std::size_t done) {
        m_source = std::move(text);
        m_ends.clear();
        for (std::size_t pos = 0; (pos = m_source.find(m_close, pos)) != std::string::npos; pos += m_close.size())
            m_ends.push_back(pos + m_close.size());
        m_nextOriginal = 0;
        m_tailTaken = false;
        m_sourceDone = done;
        m_pushed.clear();
    }

    bool exhausted() const { return m_pushed.empty() && m_nextOriginal >= m_ends.size() && m_tailTaken; }

    // The next segment of the rest as it stands, not yet checked against
    // what its `done` leaves out; an empty tail once all is taken.
    Segment next() {
        if (!m_pushed.empty()) {
            Segment s = std::move(m_pushed.front());
            m_pushed.pop_front();
            return s;
        }
        const std::string_view source(m_source);
        if (m_nextOriginal < m_ends.size()) {
            const std::size_t begin = m_nextOriginal ? m_ends[m_nextOriginal - 1] : 0;
            const std::size_t end = m_ends[m_nextOriginal++];
            return {reversed(source.substr(begin, end - begin)), m_sourceDone, false};
        }
        Segment tail{{}, m_sourceDone, true};
        if (!m_tailTaken) tail.rtext = reversed(source.substr(m_ends.empty() ? 0 : m_ends.back()));
        m_tailTaken = true;
        return tail;
    }

    // The segment checked against the first `target` pieces: each removal
    // of its end joins what stays to the following segment, itself checked
    // first as far as that removal.
    Segment advance(Segment current, std::size_t target) {
        struct Waiting {
            std::string rkept;   // what stayed of a segment whose end was removed, reversed
            std::size_t piece;   // by this piece
            std::size_t target;  // how far the joined segment is to be checked
        };
        std::vector<Waiting> waiting;
        for (;;) {
            if (!current.tail) {
                std::size_t cut = 0;
                if (const std::size_t piece = firstPiece(current, target, &cut)) {
                    waiting.push_back({current.rtext.substr(cut), piece, target});
                    current = next();
                    target = piece;
                    continue;
                }
            }
            current.done = target;
            if (waiting.empty()) return current;
            Waiting w = std::move(waiting.back());
            waiting.pop_back();
            const std::size_t join = current.rtext.size();  // where the kept text begins, reversed
            current.rtext += w.rkept;
            current.done = w.piece;
            target = w.target;
            if (m_close.size() > 1) splitAtNewClose(current, join);
        }
    }

    // The join of two texts may make a close of its own ("-" + "->"): the
    // segment ends there, and the rest (checked as far as the segment) comes
    // next. `join` is where the text put in front begins, in the reversed
    // text.
    void splitAtNewClose(Segment& joined, std::size_t join) {
        const std::string& r = joined.rtext;
        const std::size_t n = m_close.size();
        // A close whose last byte is at reversed index e ends the segment
        // there; it straddles the join when e < join <= e + n - 1.
        for (std::size_t e = join >= n - 1 ? join - (n - 1) : 0; e < join; ++e) {
            if (e + n > r.size()) break;
            bool match = true;
            for (std::size_t j = 0; j < n && match; ++j) match = r[e + j] == m_close[n - 1 - j];
            if (!match) continue;
            m_pushed.push_front({r.substr(0, e), joined.done, joined.tail});
            joined.rtext.erase(0, e);
            joined.tail = false;
            return;
        }
    }

    // An opening made by the last characters written and the front's first
    // ones: those characters belong to the front again.
    void pullBackOpening(std::string& out, std::string& front) const {
        const std::size_t from = out.size() >= m_open.size() - 1 ? out.size() - (m_open.size() - 1) : 0;
        for (std::size_t k = from; k < out.size(); ++k) {
            const std::size_t inOut = out.size() - k;
            if (out.compare(k, inOut, m_open, 0, inOut) == 0 &&
                front.compare(0, m_open.size() - inOut, m_open, inOut, m_open.size() - inOut) == 0) {
                front.insert(0, out, k, inOut);
                out.resize(k);
                return;
            }
        }
    }

    // A piece whose close overlaps its opening: the rest is put together and
    // this piece removed the literal way; the segments start again from the
    // result, checked against every piece found so far.
    bool literalPiece(std::string& out, const std::string& front, std::size_t at) {
        std::string rest = front.substr(at);
        while (!exhausted()) {
            const Segment s = advance(next(), m_pieces.size());
            rest.append(s.rtext.rbegin(), s.rtext.rend());
        }
        out.append(front, 0, at);
        const std::size_t close = rest.find(m_close, m_open.size());
        if (close == std::string::npos) {
            out += rest;
            return false;
        }
        const std::string piece = rest.substr(0, close + m_close.size());
        text::replaceAll(rest, piece, "");
        m_pieces.push_back(piece);  // never looked up: every segment from here has been through it
        load(std::move(rest), m_pieces.size());
        return true;
    }

    // Hash of a text weighted from its end, so that a segment's suffixes are
    // hashed in one pass from its end.
    static constexpr std::uint64_t kBase = 0x100000001B3ull;
    static std::uint64_t key(std::uint64_t hash, std::size_t length) {
        return hash ^ (std::uint64_t(length) * 0x9E3779B97F4A7C15ull);
    }

    void addPiece(std::string piece) {
        std::uint64_t hash = 0, weight = 1;
        for (std::size_t i = piece.size(); i-- > 0;) {
            hash += std::uint64_t(static_cast<unsigned char>(piece[i])) * weight;
            weight *= kBase;
        }
        m_longest = std::max(m_longest, piece.size());
        m_pieces.push_back(std::move(piece));
        m_byKey[key(hash, m_pieces.back().size())].push_back(m_pieces.size());
    }

    // The first piece after the segment's `done` and up to `target` that is
    // a suffix of it (0 when none), and where that suffix starts in the
    // reversed text (its length).
    std::size_t firstPiece(const Segment& s, std::size_t target, std::size_t* cut) const {
        if (target <= s.done || m_byKey.empty()) return 0;
        std::size_t best = 0;
        std::uint64_t hash = 0, weight = 1;
        const std::string& r = s.rtext;
        const std::size_t window = std::min(r.size(), m_longest);
        const std::size_t n = m_open.size();
        for (std::size_t k = 0; k < window; ++k) {
            hash += std::uint64_t(static_cast<unsigned char>(r[k])) * weight;
            weight *= kBase;
            // The suffix of length k + 1 starts with the opening.
            if (r[k] != m_open.front() || k + 1 < n) continue;
            bool opening = true;
            for (std::size_t j = 1; j < n && opening; ++j) opening = r[k - j] == m_open[j];
            if (!opening) continue;
            const auto found = m_byKey.find(key(hash, k + 1));
            if (found == m_byKey.end()) continue;
            for (std::size_t piece : found->second) {
                if (piece <= s.done) continue;
                if (piece > target || (best && piece >= best)) break;
                const std::string& p = m_pieces[piece - 1];
                if (p.size() == k + 1 && std::equal(p.begin(), p.end(), r.rend() - std::ptrdiff_t(k + 1))) {
                    best = piece;
                    *cut = k + 1;
                    break;
                }
            }
        }
        return best;
    }

    std::string_view m_open;
    std::string_view m_close;
    std::string m_source;             // the rest of the page as loaded
    std::vector<std::size_t> m_ends;  // where its segments end
    std::size_t m_nextOriginal = 0;
    bool m_tailTaken = false;
    std::size_t m_sourceDone = 0;  // pieces the loaded text has been through
    std::deque<Segment> m_pushed;  // segments before the next one of the source
    std::vector<std::string> m_pieces;
    std::size_t m_longest = 0;  // the longest piece looked up
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_byKey;  // piece numbers by hash and length
};

}  // namespace

std::string RemoveDelimited(std::string_view text, std::string_view open, std::string_view close) {
    if (open.empty() || close.empty()) return std::string(text);
    return Remover(open, close).run(text);
}

}  // namespace velt::agent
