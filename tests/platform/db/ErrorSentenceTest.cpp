// The reason a box shows for a failure of database or file work: Korean, with
// nothing of the database's or the system's English words.
#include "platform/db/ErrorSentence.h"

#include "platform/base/FileWriting.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using velt::db::DbError;
using velt::db::koreanReason;

TEST(ErrorSentence, EveryFailureIsToldInKoreanWithoutTheEnginesWords) {
    // The numbers are SQLite result codes. An extended code keeps its primary code in the low
    // byte: 8 | (1 << 8) is 264, whose low byte is 8, so it must give the same sentence as plain
    // 8.
    const struct {
        const char* name;
        // The last two rows carry no code, so the text decides: an English message gives way to
        // the general sentence, while one already in Korean passes through whole, path included.
        DbError error;
        std::string shown;
    } cases[] = {
        {"ReadOnly", DbError("attempt to write a readonly database", 8),
         std::string(velt::db::kReadOnlyDatabaseText)},
        {"ReadOnlyExtended", DbError("attempt to write a readonly database", 8 | (1 << 8)),
         std::string(velt::db::kReadOnlyDatabaseText)},
        {"DiskFull", DbError("database or disk is full", 13), "디스크 공간이 부족합니다."},
        {"Busy", DbError("database is locked", 5), "다른 프로그램이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 하십시오."},
        {"CannotOpen", DbError("unable to open database file", 14), "데이터베이스 파일을 열 수 없습니다."},
        {"MissingTable", DbError("no such table: CHT003", 1),
         "파일에 필요한 표 CHT003이(가) 없습니다. 이 시스템의 데이터베이스 파일이 아니거나 다른 버전의 파일입니다."},
        {"OwnCheck", DbError("the compacted copy x differs from the database in its tables or rows"),
         "작업 중 오류가 생겼습니다."},
        {"AlreadyKorean", DbError(velt::fileErrorReason(EACCES, "/공유/velt21.db")),
         "파일이나 폴더에 쓸 권한이 없습니다.\n(/공유/velt21.db)"},
    };
    for (const auto& c : cases) EXPECT_EQ(koreanReason(c.error), c.shown) << c.name;
    // Exceptions other than DbError are accepted too: the English text is dropped, and running out
    // of memory has a sentence of its own.
    EXPECT_EQ(koreanReason(std::runtime_error("disk I/O error")), "작업 중 오류가 생겼습니다.");
    EXPECT_EQ(koreanReason(std::bad_alloc()), "메모리가 부족합니다.");
}

}  // namespace
