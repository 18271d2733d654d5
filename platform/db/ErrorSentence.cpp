/*
 * Turns a caught exception, or a bare SQLite result code, into a Korean sentence for the user.
 * koreanReason tries its tests from the most specific to the most general and hands engine errors
 * to sqliteSentence, which picks by code and reads the text just to name a missing table or
 * column. No state is kept, and results are returned as strings of their own.
 */
#include "platform/db/ErrorSentence.h"

#include "platform/db/DbError.h"

#include <new>

namespace velt::db {

namespace {

// The name after SQLite's "no such table: " or "no such column: ".
std::string_view nameAfter(std::string_view text, std::string_view prefix) {
    const std::size_t at = text.find(prefix);
    // Empty both when the prefix is absent and when nothing follows it, so callers need one test.
    // The view points into the caller's text.
    return at == std::string_view::npos ? std::string_view() : text.substr(at + prefix.size());
}

}  // namespace

bool isKoreanText(std::string_view text) {
    // A Hangul syllable (U+AC00..U+D7A3: lead bytes EA to ED in UTF-8).
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        // UTF-8 continuation bytes are 80 to BF, so stepping byte by byte cannot mistake one for a
        // lead byte.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xEA && c <= 0xED) return true;
    }
    return false;
}

// SQLite's primary result codes, as in sqlite3.h.
std::string sqliteSentence(int code, std::string_view text) {
    // The low byte is the primary code: 2067 (a unique constraint) gives 19.
    switch (code & 0xFF) {
        case 1: {  // SQLITE_ERROR
            if (const std::string_view table = nameAfter(text, "no such table: "); !table.empty())
                return "파일에 필요한 표 " + std::string(table) +
                       "이(가) 없습니다. 이 시스템의 데이터베이스 파일이 아니거나 다른 버전의 파일입니다.";
            if (const std::string_view column = nameAfter(text, "no such column: "); !column.empty())
                return "파일에 필요한 열 " + std::string(column) +
                       "이(가) 없습니다. 이 시스템의 데이터베이스 파일이 아니거나 다른 버전의 파일입니다.";
            return "데이터베이스가 명령을 처리하지 못했습니다.";
        }
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return "다른 프로그램이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 하십시오.";
        case 7:  // SQLITE_NOMEM
            return "메모리가 부족합니다.";
        case 8:  // SQLITE_READONLY
            return std::string(kReadOnlyDatabaseText);
        case 10:  // SQLITE_IOERR
            return "파일을 읽거나 쓰지 못했습니다.";
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return "데이터베이스 파일이 손상되었거나 데이터베이스 파일이 아닙니다.";
        case 13:  // SQLITE_FULL
            return "디스크 공간이 부족합니다.";
        case 14:  // SQLITE_CANTOPEN
            return "데이터베이스 파일을 열 수 없습니다.";
        case 19:  // SQLITE_CONSTRAINT
            return "데이터가 데이터베이스의 조건에 맞지 않아 쓰지 못했습니다.";
        default:
            return "데이터베이스 작업이 실패했습니다.";
    }
}

std::string koreanReason(const std::exception& e) {
    const std::string_view text = e.what();
    // Must come first: a Korean message may carry a path or reason that a sentence chosen by code
    // would lose.
    if (isKoreanText(text)) return std::string(text);
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "메모리가 부족합니다.";
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->code() != 0) return sqliteSentence(db->code(), text);
    // Words handed on without a code still name the table or column; 1 selects that case.
    if (!nameAfter(text, "no such table: ").empty() || !nameAfter(text, "no such column: ").empty())
        return sqliteSentence(1, text);
    return "작업 중 오류가 생겼습니다.";
}

}  // namespace velt::db
