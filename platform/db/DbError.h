#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace velt::db {

// What every program tells the user when a write meets a database file that
// can only be read here (read-only media, a file or a folder this user may
// not write): one sentence wherever it is said, on its own where a request
// is refused before it starts, under what could not be done otherwise.
// Each sentence on a line of its own, short enough for a box at its
// narrowest, so that no word stands alone on a line.
inline constexpr std::string_view kReadOnlyDatabaseText =
    "이 데이터베이스 파일은 읽기 전용이라 바꿀 수 없습니다.\n"
    "저장된 자료와 차트는 그대로 볼 수 있습니다.\n"
    "바꾸려면 쓸 수 있는 폴더에 복사해 그 파일을 여십시오.";

// What a write says instead where this user may write the file but not
// the log beside it (-wal, -shm), which is another user's: a reader of
// that user's that may not write the file left it there, and SQLite then
// refuses every write here as read-only. Whose the log is goes between
// the two parts (othersLogText()); what to do follows.
inline constexpr std::string_view kOthersLogTextBefore =
    "이 데이터베이스 파일 옆의 로그 파일(-wal, -shm)은\n"
    "다른 사용자(";
inline constexpr std::string_view kOthersLogTextAfter =
    ")의 것이라 쓸 수 없어\n"
    "이 파일을 바꿀 수 없습니다.\n"
    "그 사용자의 프로그램이 파일을 열고 있으면 닫게 하십시오.\n"
    "파일을 연 프로그램이 없으면 두 파일을 지워도 됩니다.";

inline std::string othersLogText(std::string_view owner) {
    return std::string(kOthersLogTextBefore) + std::string(owner) + std::string(kOthersLogTextAfter);
}

// Where the sentence of another user's log begins in a text, and where it
// ends (npos: none there).
inline std::pair<std::size_t, std::size_t> othersLogTextIn(std::string_view text) {
    const std::size_t begin = text.find(kOthersLogTextBefore);
    if (begin == std::string_view::npos) return {begin, begin};
    const std::size_t after = text.find(kOthersLogTextAfter, begin + kOthersLogTextBefore.size());
    if (after == std::string_view::npos) return {after, after};
    return {begin, after + kOthersLogTextAfter.size()};
}

// True when a failure's words handed on as text (a method's message) carry
// one of those sentences: a write this user cannot make to the file here.
inline bool saysReadOnlyDatabase(std::string_view text) {
    return text.find(kReadOnlyDatabaseText) != std::string_view::npos ||
           othersLogTextIn(text).first != std::string_view::npos;
}

// The sentence such words carry, on its own (without the line of why and
// which file), for a box that says it alone: the one of another user's log
// where they carry it, else the read-only sentence.
inline std::string readOnlySentenceIn(std::string_view text) {
    const auto [begin, end] = othersLogTextIn(text);
    if (begin == std::string_view::npos) return std::string(kReadOnlyDatabaseText);
    return std::string(text.substr(begin, end - begin));
}

// What a write says that met its log removed or replaced beside the
// running program (DbError::Cause::LogHidden).
inline constexpr std::string_view kLogHiddenText =
    "데이터베이스 파일 옆의 로그 파일(-wal, -shm)이\n"
    "파일이 열려 있는 동안 지워졌거나 바뀌었습니다.\n"
    "그 뒤에 쓴 내용은 다른 프로그램에 보이지 않고\n"
    "닫을 때 사라지므로 이 변경은 저장하지 않았습니다.\n"
    "프로그램을 모두 닫고 다시 시작한 뒤 다시 하십시오.";

// A failed database operation. what() is the description to show the user:
// SQLite's own message for engine errors ("no such table: ApplMain",
// "database is locked", or the text a SQL function raised such as "Invalid use
// of Null"), or a sentence of this layer for its own checks (files,
// compaction, data sources, record-set navigation) and for a disk that is
// full. A write to a database that is open for reading only says
// kReadOnlyDatabaseText (or, where another user's log beside a file this
// user may write refused it, othersLogText(): readOnlySentenceFor() in
// DatabaseFiles.h decides), with why and the file's path, in Korean, on a
// line of its own. In Korean too: a file changed by another program in the middle
// of a request, and a file whose log cannot be read here (Cause).
class DbError : public std::runtime_error {
public:
    // What a few errors of this layer are, beyond their code: the kinds that
    // callers answer in their own way.
    enum class Cause {
        None,
        // The file was changed by another program while a request read it
        // on a connection that reads it as it is (Connection.h: a file
        // whose log cannot be shared here): what the request read may mix
        // the file's old and new contents, so the request was ended. The
        // connection reads the changed file from the next request on:
        // trying again reads it.
        ChangedElsewhere,
        // The file cannot be opened here at all: a log with commits not yet
        // in the file lies beside it, and the index that reading the log
        // takes (-shm) is not there and cannot be made by this user (a
        // folder copied without it, a share). Trying again cannot succeed;
        // a copy of the folder in a folder the user may write can be
        // opened. The message says so in Korean.
        LogUnreadable,
        // The log beside the file (-wal, -shm) that the connection holds was
        // removed or replaced while it was open: what it would commit now
        // would reach no other program and be lost when it closes, so the
        // write was undone (kLogHiddenText). Every later write of the
        // connection says the same; a connection opened anew writes again.
        LogHidden,
    };

    // code: SQLite's extended result code, or 0 for errors of this layer.
    explicit DbError(const std::string& message, int code = 0, Cause cause = Cause::None)
        : std::runtime_error(message), m_code(code), m_cause(cause) {}
    int code() const noexcept { return m_code; }
    Cause cause() const noexcept { return m_cause; }

    // Another connection held the lock longer than this one waited
    // (SQLITE_BUSY and its variants): trying again later may succeed.
    bool isBusy() const noexcept { return (m_code & 0xFF) == kBusy; }
    // The disk (or the file system's quota) is full (SQLITE_FULL, also when
    // the engine met the full disk as an I/O error).
    bool isDiskFull() const noexcept { return (m_code & 0xFF) == kFull; }
    // A write to a database open for reading only (SQLITE_READONLY).
    bool isReadOnly() const noexcept { return (m_code & 0xFF) == kReadOnly; }
    // See Cause.
    bool isChangedElsewhere() const noexcept { return m_cause == Cause::ChangedElsewhere; }
    bool isLogUnreadable() const noexcept { return m_cause == Cause::LogUnreadable; }

private:
    // SQLite's primary result codes, spelt out to keep this header free of
    // sqlite3.h.
    static constexpr int kBusy = 5;
    static constexpr int kReadOnly = 8;
    static constexpr int kFull = 13;

    int m_code;
    Cause m_cause;
};

}  // namespace velt::db
