#pragma once
// The messages that the reading child process sends to AccessFile over a pipe.
// Internal to platform_db.
//
// A message is a little-endian u32 length (of what follows), a type byte and
// its fields: integers as little-endian u32/i64, reals as IEEE doubles, texts
// and blobs as a u32 length and their bytes. Both ends are this library in
// the same program, so the format needs no versioning.
//
//   'T' a table of the listing:  text name, i64 row count, u32 columns, each
//                                column: text name, u32 Jet type, u32 size
//   'B' a table's copy begins:   the same fields as 'T'
//   'R' a row:                   one value per column: a tag byte, then
//                                nothing (Null), i64, double, text or blob
//   'E' the table's copy ends:   i64 rows sent
//   'X' the child failed:        text reason
//   'D' all done
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velt::db::detail::wire {

enum Message : char {
    kTable = 'T',
    kBegin = 'B',
    kRow = 'R',
    kEnd = 'E',
    kError = 'X',
    kDone = 'D',
};

enum Tag : char {
    kNull = 0,
    kInteger = 1,
    kReal = 2,
    kText = 3,
    kBlob = 4,
};

// A message longer than this is a broken stream, not data.
inline constexpr std::uint32_t kMaxMessage = 1u << 30;

// Builds messages into a buffer that the owner writes out.
class Builder {
public:
    void begin(Message type) {
        m_start = m_buf.size();
        m_buf.append(4, '\0');
        m_buf.push_back(static_cast<char>(type));
    }
    void end() {
        std::uint32_t len = static_cast<std::uint32_t>(m_buf.size() - m_start - 4);
        for (int i = 0; i < 4; ++i) m_buf[m_start + i] = static_cast<char>((len >> (8 * i)) & 0xff);
    }
    void u8(std::uint8_t v) { m_buf.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_buf.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void i64(std::int64_t v) {
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) m_buf.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }
    void f64(double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        i64(static_cast<std::int64_t>(u));
    }
    void bytes(std::string_view v) {
        u32(static_cast<std::uint32_t>(v.size()));
        m_buf.append(v);
    }

    std::string& buffer() { return m_buf; }
    std::size_t size() const { return m_buf.size(); }
    void clear() { m_buf.clear(); }

private:
    std::string m_buf;
    std::size_t m_start = 0;
};

// Reads the fields of one message (after its length and type byte).
class Parser {
public:
    struct Broken : std::runtime_error {
        Broken() : std::runtime_error("the reader sent a malformed message") {}
    };

    Parser(const char* data, std::size_t size) : m_p(data), m_end(data + size) {}

    std::uint8_t u8() {
        need(1);
        return static_cast<std::uint8_t>(*m_p++);
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(m_p[i])} << (8 * i);
        m_p += 4;
        return v;
    }
    std::int64_t i64() {
        need(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<std::uint8_t>(m_p[i])} << (8 * i);
        m_p += 8;
        return static_cast<std::int64_t>(v);
    }
    double f64() {
        auto u = static_cast<std::uint64_t>(i64());
        double v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    std::string_view bytes() {
        std::uint32_t n = u32();
        need(n);
        std::string_view v(m_p, n);
        m_p += n;
        return v;
    }
    bool atEnd() const { return m_p == m_end; }

private:
    void need(std::size_t n) const {
        if (static_cast<std::size_t>(m_end - m_p) < n) throw Broken();
    }
    const char* m_p;
    const char* m_end;
};

}  // namespace velt::db::detail::wire
