#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::db {

// What a database file is, told by its first bytes: "SQLite format 3\0", or
// the Jet signature (00 01 00 00 "Standard Jet DB\0") with the engine version
// at offset 0x14 (0: Jet 3, Access 97; 1: Jet 4, Access 2000-2003), or the
// signature of the Access 2007 and later engine ("Standard ACE DB\0").
enum class DatabaseFileKind {
    Other,   // neither kind (also a file shorter than a header)
    Sqlite,  // a file of this system
    Jet3,
    Jet4,
    Ace,  // .accdb: not read (see AccessFile)
};

// Reads the header of `file`. Throws DbError when the file cannot be opened or
// read (missing, no permission, a folder).
DatabaseFileKind databaseFileKind(const std::filesystem::path& file);

// A Jet DateTime value as text. Jet stores a date as a day number (a double:
// whole days since 1899-12-30, negative before it, the fraction the time of
// day, counted upwards also for negative days). The result is "YYYY-MM-DD",
// with " HH:MM:SS" when the time, rounded to the second, is not midnight.
// Empty for a value outside Jet's range (the years 100 to 9999) and for
// NaN or infinity.
std::optional<std::string> jetDateText(double dayNumber);

// Column types of an Access table, as Access names them.
enum class AccessType {
    Boolean,        // Yes/No: 1 or 0 in the copy, never Null
    Byte,           // 0..255
    Integer,        // 16 bits
    Long,           // 32 bits (also AutoNumber)
    Currency,       // fixed point, 4 decimals: REAL in the copy
    Single,         // 32-bit float: the REAL of its shortest decimal form
    Double,         // 64-bit float
    DateTime,       // TEXT through jetDateText()
    Binary,         // short binary: BLOB
    Text,           // up to 255 characters
    OleObject,      // long binary: BLOB
    Memo,           // long text
    ReplicationId,  // GUID: TEXT "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    Decimal,        // Jet 4 decimal number: REAL in the copy
    Unsupported,    // a type this reader does not know; copying its table fails
};

// "Boolean", "Long", "Memo", ...
const char* accessTypeName(AccessType type);

struct AccessColumn {
    std::string name;
    AccessType type = AccessType::Unsupported;
    int jetType = 0;         // the type code in the file
    int textLength = 0;      // Text: the most characters it holds; 0 for other types
    std::string sqliteType;  // declared type of the column in the copy
};

struct AccessTable {
    std::string name;
    std::vector<AccessColumn> columns;
    std::int64_t rowCount = 0;  // as the table's definition counts them

    // The column of that name, compared without regard to ASCII case as Jet
    // compares names; null when there is none.
    const AccessColumn* findColumn(std::string_view columnName) const;
};

// The code page that Jet 3 files keep their text in (the code page of the
// writer's Windows). The old system's files were written on Korean Windows.
inline constexpr const char* kDefaultJet3CodePage = "CP949";

struct AccessOptions {
    // Code page (an iconv name such as "CP949" or "CP1252") in which a Jet 3
    // file's texts and names are read. Jet 4 files hold UTF-16 and ignore it.
    std::string jet3CodePage = kDefaultJet3CodePage;
    // The reader is stopped, and the read fails, when it sends nothing for
    // this long (a damaged file can send libmdb round in circles).
    std::chrono::milliseconds stallLimit{60000};
    // Bytes of address space the reader may add to what it starts with; 0
    // gives 256 MiB and four times the file's size. A damaged file can make
    // libmdb allocate without end; past the limit the read fails.
    std::uint64_t readerMemoryLimit = 0;
};

// Rows copied so far and rows to copy in all, during a copy.
using AccessProgress = std::function<void(std::int64_t rowsDone, std::int64_t rowsTotal)>;

// A legacy Access (.mdb, Jet 3 or Jet 4) file opened for reading, and a private
// SQLite copy of the tables that the caller asks for.
//
// The file is never written: libmdb opens it read-only and nothing is created
// beside it. Opening lists the user tables (no system tables, no linked
// tables, no queries) with their columns. copyTables() copies chosen tables
// into copyPath(), an SQLite file (mode 0600) in a private temporary folder
// (mode 0700) that the destructor removes with everything in it; callers open
// it with Connection and run the same statements as on an SQLite source. Table
// and column names keep their spelling and match without regard to ASCII case
// (as in Jet, and as SQLite matches names). Column types map as
// AccessType says; Text and Memo become TEXT COLLATE NOCASE, integers
// INTEGER, numbers with a fraction REAL, DateTime TEXT, binary BLOB. Null
// cells stay NULL and a zero-length text stays ''.
//
// Damaged files: libmdb trusts the file and may crash, loop or quietly skip
// rows on a damaged one, so every use of libmdb runs in a child process of its
// own (forked from the calling thread). The file counts as damaged, and the
// call fails with DbError (a Korean sentence naming the file and the reason,
// then the technical detail in parentheses) with nothing copied, when the
// child crashes, needs more memory than readerMemoryLimit, stops sending for
// stallLimit, prints any
// diagnostic, or reads a table's rows short of its row count, a long value
// short of its length or a date outside Jet's range. An encrypted file reads
// as damaged. The caller's process is never harmed by the file's content.
//
// Threading: an AccessFile belongs to one thread at a time; separate objects
// may work on separate threads at once. Calls block the calling thread while
// the child reads (progress is reported on that thread). The child runs only
// libmdb, iconv and this reader's code, never Qt or SQLite, and ends with
// _exit(); it is forked without exec, which suits a program whose other threads
// do not hold the C library's locks for long.
// Errors: DbError for everything (file, damage, unknown table, SQLite).
class AccessFile {
public:
    // Checks the header and the size (a whole number of pages), then lists the
    // tables. Throws DbError when the file is missing, of another kind, an
    // Access 2007 or later file, damaged, or when the code page is unknown.
    explicit AccessFile(const std::filesystem::path& file, AccessOptions options = {});
    // Removes the private folder with the copy. Close connections to
    // copyPath() first (an open one keeps reading the removed file).
    ~AccessFile();
    AccessFile(AccessFile&& other) noexcept;
    AccessFile& operator=(AccessFile&& other) noexcept;
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }
    DatabaseFileKind kind() const noexcept { return m_kind; }  // Jet3 or Jet4

    // The user tables in the order of the file's catalog.
    const std::vector<AccessTable>& tables() const noexcept { return m_tables; }
    // The table of that name ignoring ASCII case; null when there is none.
    const AccessTable* findTable(std::string_view name) const;

    // Copies the named tables (matched ignoring ASCII case) into the copy, all
    // in one transaction: on any failure none of them is there and DbError is
    // thrown; tables copied by earlier calls stay. Tables copied already are
    // skipped. A name the file has no table for throws DbError before anything
    // is read.
    void copyTables(const std::vector<std::string>& names, const AccessProgress& progress = {});
    void copyAllTables(const AccessProgress& progress = {});
    bool isCopied(std::string_view name) const;

    // The private SQLite copy; it exists (empty at first) as long as this object.
    const std::filesystem::path& copyPath() const noexcept { return m_copy; }

private:
    void removeFolder() noexcept;

    std::filesystem::path m_path;
    DatabaseFileKind m_kind = DatabaseFileKind::Other;
    AccessOptions m_options;
    std::filesystem::path m_folder;
    std::filesystem::path m_copy;
    std::vector<AccessTable> m_tables;
    std::vector<std::string> m_copied;
    std::uint64_t m_memoryAllowance = 0;
};

// For tests only: a function the reading child process runs before it opens
// the file (to make it crash or hang on purpose). Not thread-safe; pass {} to
// remove it.
void setAccessChildHook(std::function<void()> hook);

}  // namespace velt::db
