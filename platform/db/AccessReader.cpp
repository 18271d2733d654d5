#include "platform/db/AccessReader.h"

#include "platform/db/AccessFile.h"
#include "platform/db/AccessWire.h"

// mdbtools.h includes glib.h inside its extern "C" block, which breaks glib's
// C++ templates; including glib.h first makes that inner include a no-op.
#include <glib.h>
#include <mdbtools.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velt::db::detail {

namespace {

namespace wire = velt::db::detail::wire;

// A reason to stop that the parent shows after "Cannot read the Access file X:".
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The pipe to the parent broke: nobody is left to tell.
struct WriteFailed {};

std::string inQuotes(std::string_view name) {
    std::string out(1, '"');
    out.append(name);
    out.push_back('"');
    return out;
}

[[noreturn]] void damaged(std::string_view table, const std::string& what) {
    throw Failure("the file is damaged: table " + inQuotes(table) + " " + what);
}

// Messages to the parent, written in large blocks.
class Output {
public:
    explicit Output(int fd) : m_fd(fd) {}

    wire::Builder& build() { return m_build; }

    // A message is complete; write the block when it is big enough.
    void sent() {
        if (m_build.size() - m_complete > wire::kMaxMessage) throw Failure("a row is larger than 1 GB");
        m_complete = m_build.size();
        if (m_complete >= kBlock) flush();
    }
    void flush() {
        const char* p = m_build.buffer().data();
        std::size_t left = m_complete;
        while (left > 0) {
            ssize_t n = ::write(m_fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw WriteFailed{};
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        m_build.buffer().erase(0, m_complete);
        m_complete = 0;
    }
    // Drops a message begun but not finished (the reason comes instead).
    void dropUnfinished() { m_build.buffer().resize(m_complete); }

private:
    static constexpr std::size_t kBlock = 256 * 1024;
    int m_fd;
    wire::Builder m_build;
    std::size_t m_complete = 0;
};

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint64_t le64(const unsigned char* p) {
    return std::uint64_t{le32(p)} | std::uint64_t{le32(p + 4)} << 32;
}
double doubleAt(const unsigned char* p) {
    std::uint64_t u = le64(p);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
float floatAt(const unsigned char* p) {
    std::uint32_t u = le32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A Single as the double of its shortest decimal form, so 0.15 stays 0.15
// rather than becoming 0.15000000596.
double singleToDouble(float f) {
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, f);
    double d = f;
    std::from_chars(text, written.ptr, d);
    return d;
}

struct MdbCloser {
    void operator()(MdbHandle* mdb) const noexcept { mdb_close(mdb); }
};
struct TableFree {
    void operator()(MdbTableDef* table) const noexcept { mdb_free_tabledef(table); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

// libmdb converts texts with the two iconv handles of the file handle. It
// chooses them from environment variables and the file's own code page; the
// setting decides here instead, and Jet 4 text is UTF-16 (surrogate pairs
// included, which UCS-2 would refuse).
void setEncoding(MdbHandle* mdb, const std::string& jet3CodePage) {
    const char* stored = IS_JET3(mdb) ? jet3CodePage.c_str() : "UTF-16LE";
    mdb_iconv_close(mdb);
    mdb->iconv_in = iconv_open("UTF-8", stored);
    mdb->iconv_out = iconv_open(stored, "UTF-8");
    const iconv_t none = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
    if (mdb->iconv_in == none || mdb->iconv_out == none)
        throw Failure("the code page " + std::string(stored) + " is not known");
}

MdbColumn* columnAt(MdbTableDef* table, unsigned i) {
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
}

TablePtr readTable(MdbCatalogEntry* entry) {
    TablePtr table(mdb_read_table(entry));
    if (!table)
        throw Failure("the file is damaged: the definition of table " + inQuotes(entry->object_name) +
                      " cannot be read");
    if (!mdb_read_columns(table.get()) || table->columns->len != table->num_cols)
        throw Failure("the file is damaged: the columns of table " + inQuotes(entry->object_name) + " cannot be read");
    return table;
}

void sendSchema(Output& out, wire::Message type, MdbTableDef* table) {
    wire::Builder& b = out.build();
    b.begin(type);
    b.bytes(table->name);
    b.i64(table->num_rows);
    b.u32(table->num_cols);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        MdbColumn* col = columnAt(table, i);
        b.bytes(col->name);
        b.u32(static_cast<std::uint32_t>(col->col_type));
        b.u32(static_cast<std::uint32_t>(col->col_size));
    }
    b.end();
    out.sent();
}

// Copies one table's rows as 'R' messages.
class TableCopier {
public:
    TableCopier(MdbHandle* mdb, MdbTableDef* table, Output& out)
        : m_mdb(mdb),
          m_table(table),
          m_out(out),
          m_pageSize(static_cast<std::size_t>(mdb->fmt->pg_size)),
          // Room for more fields than columns: a damaged row may claim more.
          m_fields(table->num_cols + MDB_MAX_COLS),
          m_byColumn(table->num_cols),
          m_chunk(std::max<std::size_t>(65536, 2 * m_pageSize)) {}

    std::int64_t run() {
        std::int64_t rows = 0;
        mdb_rewind_table(m_table);
        // No column is bound, so libmdb only finds and checks each row; the
        // row is then split again here, where the null flags are visible (a
        // bound column cannot tell Null from a zero-length text).
        while (mdb_fetch_row(m_table)) {
            int start = 0;
            std::size_t size = 0;
            if (m_table->cur_row == 0 ||
                mdb_find_row(m_mdb, static_cast<int>(m_table->cur_row - 1), &start, &size) != 0)
                damaged(m_table->name, "has a row that cannot be found");
            std::fill(m_fields.begin(), m_fields.end(), MdbField{});
            int count = mdb_crack_row(m_table, start & 0x1fff, size, m_fields.data());
            if (count < 0 || static_cast<unsigned>(count) > m_table->num_cols)
                damaged(m_table->name, "has a row that cannot be read");
            std::fill(m_byColumn.begin(), m_byColumn.end(), nullptr);
            for (int i = 0; i < count; ++i) {
                const MdbField& f = m_fields[i];
                if (f.colnum >= 0 && static_cast<unsigned>(f.colnum) < m_table->num_cols) m_byColumn[f.colnum] = &f;
            }
            wire::Builder& b = m_out.build();
            b.begin(wire::kRow);
            for (unsigned c = 0; c < m_table->num_cols; ++c) value(b, columnAt(m_table, c), m_byColumn[c]);
            b.end();
            m_out.sent();
            ++rows;
        }
        // libmdb passes over a row it cannot find with no more than a warning;
        // the count in the table's definition shows what went missing.
        if (rows != static_cast<std::int64_t>(m_table->num_rows))
            damaged(m_table->name, "holds " + std::to_string(m_table->num_rows) + " rows, of which " +
                                       std::to_string(rows) + " can be read");
        return rows;
    }

private:
    void need(const MdbColumn* col, const MdbField* f, std::size_t size) const {
        if (static_cast<std::size_t>(f->siz) < size)
            damaged(m_table->name, "has a value of column " + inQuotes(col->name) + " that is cut short");
    }

    void value(wire::Builder& b, MdbColumn* col, const MdbField* f) {
        // A Yes/No value lives in the row's null flags: set means Yes.
        if (col->col_type == MDB_BOOL) {
            b.u8(wire::kInteger);
            b.i64(f && !f->is_null ? 1 : 0);
            return;
        }
        if (!f || f->is_null) {
            b.u8(wire::kNull);
            return;
        }
        if (f->start < 0 || f->siz < 0 || static_cast<std::size_t>(f->start) + f->siz > m_pageSize)
            damaged(m_table->name, "has a value of column " + inQuotes(col->name) + " outside its page");
        const unsigned char* p = m_mdb->pg_buf + f->start;
        const auto size = static_cast<std::size_t>(f->siz);
        switch (col->col_type) {
            case MDB_BYTE:
                need(col, f, 1);
                integer(b, p[0]);
                return;
            case MDB_INT:
                need(col, f, 2);
                integer(b, static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8)));
                return;
            case MDB_LONGINT:
                need(col, f, 4);
                integer(b, static_cast<std::int32_t>(le32(p)));
                return;
            case MDB_MONEY:
                need(col, f, 8);
                real(b, static_cast<double>(static_cast<std::int64_t>(le64(p))) / 10000.0);
                return;
            case MDB_FLOAT:
                need(col, f, 4);
                real(b, singleToDouble(floatAt(p)));
                return;
            case MDB_DOUBLE:
                need(col, f, 8);
                real(b, doubleAt(p));
                return;
            case MDB_DATETIME: {
                need(col, f, 8);
                std::optional<std::string> date = jetDateText(doubleAt(p));
                if (!date)
                    damaged(m_table->name,
                            "has a date in column " + inQuotes(col->name) + " outside the years 100 to 9999");
                text(b, *date);
                return;
            }
            case MDB_BINARY:
                blob(b, std::string_view(reinterpret_cast<const char*>(p), size));
                return;
            case MDB_TEXT:
                text(b, decode(reinterpret_cast<const char*>(p), size));
                return;
            case MDB_MEMO:
                readLongValue(col, f);
                text(b, decode(m_long.data(), m_long.size()));
                return;
            case MDB_OLE:
                readLongValue(col, f);
                blob(b, m_long);
                return;
            case MDB_REPID: {
                need(col, f, 16);
                std::unique_ptr<char, decltype(&g_free)> guid(mdb_uuid_to_string(m_mdb->pg_buf, f->start), &g_free);
                text(b, guid ? guid.get() : "");
                return;
            }
            case MDB_NUMERIC: {
                need(col, f, 17);
                std::unique_ptr<char, decltype(&g_free)> number(
                    mdb_numeric_to_string(m_mdb, f->start, col->col_scale, col->col_prec), &g_free);
                double d = 0;
                const char* s = number ? number.get() : "";
                auto parsed = std::from_chars(s, s + std::strlen(s), d);
                if (parsed.ec != std::errc())
                    damaged(m_table->name,
                            "has a decimal number in column " + inQuotes(col->name) + " that cannot be read");
                real(b, d);
                return;
            }
            default:
                throw Failure("column " + inQuotes(col->name) + " of table " + inQuotes(m_table->name) +
                              " has a type this reader does not know (" + std::to_string(col->col_type) + ")");
        }
    }

    // Reads a Memo or OLE value whole. The value's first 4 bytes give its
    // length; libmdb follows the chain of pages, and the length bounds it
    // (a damaged chain can run in a circle).
    void readLongValue(MdbColumn* col, const MdbField* f) {
        need(col, f, MDB_MEMO_OVERHEAD);
        unsigned char head[MDB_MEMO_OVERHEAD];
        std::memcpy(head, m_mdb->pg_buf + f->start, sizeof head);
        const std::size_t length = le32(head) & 0x3fffffff;
        m_long.clear();
        // libmdb copies each piece into the column's bind buffer.
        void* bound = col->bind_ptr;
        col->bind_ptr = m_chunk.data();
        std::size_t got = mdb_ole_read(m_mdb, col, head, m_chunk.size());
        bool tooLong = false;
        while (got > 0) {
            if (got > m_chunk.size() || m_long.size() + got > length) {
                tooLong = true;
                break;
            }
            m_long.append(m_chunk.data(), got);
            got = mdb_ole_read_next(m_mdb, col, head);
        }
        col->bind_ptr = bound;
        if (tooLong || m_long.size() != length)
            damaged(m_table->name,
                    "has a long value in column " + inQuotes(col->name) + " that does not match its length");
    }

    std::string_view decode(const char* src, std::size_t size) {
        // UTF-8 takes at most 3 bytes for a 2-byte UTF-16 unit and for a byte
        // of a Jet 3 code page, and 3 for a byte of compressed Jet 4 text.
        const std::size_t capacity = size * 3 + 16;
        if (m_text.size() < capacity) m_text.resize(capacity);
        int len = mdb_unicode2ascii(m_mdb, src, size, m_text.data(), capacity);
        return std::string_view(m_text.data(), len > 0 ? static_cast<std::size_t>(len) : 0);
    }

    static void integer(wire::Builder& b, std::int64_t v) {
        b.u8(wire::kInteger);
        b.i64(v);
    }
    static void real(wire::Builder& b, double v) {
        b.u8(wire::kReal);
        b.f64(v);
    }
    static void text(wire::Builder& b, std::string_view v) {
        b.u8(wire::kText);
        b.bytes(v);
    }
    static void blob(wire::Builder& b, std::string_view v) {
        b.u8(wire::kBlob);
        b.bytes(v);
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_table;
    Output& m_out;
    std::size_t m_pageSize;
    std::vector<MdbField> m_fields;
    std::vector<const MdbField*> m_byColumn;
    std::vector<char> m_chunk;
    std::vector<char> m_text;
    std::string m_long;
};

void read(const AccessTask& task, Output& out) {
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(task.file.c_str(), MDB_NOFLAGS));
    if (!mdb) throw Failure("the file is damaged or encrypted (libmdb cannot open it)");
    setEncoding(mdb.get(), task.jet3CodePage);
    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog) throw Failure("the file is damaged or encrypted (its catalog cannot be read)");
    std::vector<MdbCatalogEntry*> userTables;
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (mdb_is_user_table(entry)) userTables.push_back(entry);
    }

    if (task.listOnly) {
        for (MdbCatalogEntry* entry : userTables) sendSchema(out, wire::kTable, readTable(entry).get());
        return;
    }
    for (const std::string& name : task.tables) {
        MdbCatalogEntry* found = nullptr;
        for (MdbCatalogEntry* entry : userTables)
            if (name == entry->object_name) found = entry;
        if (!found) throw Failure("the file has no table " + inQuotes(name) + " any more");
        TablePtr table = readTable(found);
        sendSchema(out, wire::kBegin, table.get());
        std::int64_t rows = TableCopier(mdb.get(), table.get(), out).run();
        out.build().begin(wire::kEnd);
        out.build().i64(rows);
        out.build().end();
        out.sent();
    }
}

}  // namespace

int runAccessReader(const AccessTask& task, int fd) noexcept {
    Output out(fd);
    try {
        try {
            read(task, out);
            out.build().begin(wire::kDone);
            out.build().end();
            out.sent();
            out.flush();
            return 0;
        } catch (const WriteFailed&) {
            throw;
        } catch (const std::bad_alloc&) {
            return kReaderOutOfMemory;
        } catch (const std::exception& e) {
            out.dropUnfinished();
            out.build().begin(wire::kError);
            out.build().bytes(e.what());
            out.build().end();
            out.sent();
            out.flush();
            return 3;
        }
    } catch (...) {
        return 4;
    }
}

}  // namespace velt::db::detail
