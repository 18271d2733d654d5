// The reason of a failure as a message box shows it: a Korean sentence, and
// the database's own English words on a line of their own under it.
#include "datamgr/core/global/ErrorReason.h"

#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

namespace velt::mgr {
namespace {

TEST(ErrorReason, KoreanSentenceWithTheDetailOnALineOfItsOwn) {
    const struct {
        const char* name;
        velt::db::DbError error;
        const char* shown;
    } cases[] = {
        {"DiskFull", velt::db::DbError("the disk is full", 13), "디스크 공간이 부족합니다.\n(the disk is full)"},
        {"Busy", velt::db::DbError("database is locked", 5),
         "다른 프로그램이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 하십시오.\n(database is locked)"},
        {"Refused", velt::db::DbError("forced failure", 19),
         "데이터가 데이터베이스의 조건에 맞지 않아 쓰지 못했습니다.\n(forced failure)"},
        {"MissingTable", velt::db::DbError("no such table: CHT003", 1),
         "파일에 필요한 표 CHT003이(가) 없습니다. 이 시스템의 데이터베이스 파일이 아니거나 다른 버전의 파일입니다.\n"
         "(no such table: CHT003)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorReason(c.error), c.shown) << c.name;

    EXPECT_EQ(ErrorReason(std::runtime_error("disk I/O error")), "작업 중 오류가 생겼습니다.\n(disk I/O error)");
    EXPECT_EQ(ErrorReason(std::runtime_error("파일을 읽지 못했습니다.")), "파일을 읽지 못했습니다.");
    EXPECT_EQ(ErrorReason(std::bad_alloc()), "메모리가 부족합니다.");
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
// A write refused on a file that can only be read: the box said the Korean
// sentence and then, in English, what the file was ("(the database file
// /home/... is open for reading only: it cannot be changed here)"). Why and
// the file now follow in Korean: no Latin letter but the path's.
TEST(ErrorReason, AReadOnlyFilesRefusalIsKoreanToItsEnd) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velt-reason-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder(pattern);
    const std::filesystem::path file = folder / "velt21.db";
    velt::db::Connection(file).execute("CREATE TABLE ApplMain (title TEXT)");
    std::string shown;
    try {
        velt::db::Connection read(file, velt::db::OpenMode::ReadOnly);
        read.execute("INSERT INTO ApplMain (title) VALUES ('x')");
    } catch (const velt::db::DbError& e) {
        shown = ErrorReason(e);
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(shown, std::string(velt::db::kReadOnlyDatabaseText) + "\n(읽기 전용으로 연 파일: " + file.string() + ")");
    std::string words = shown;
    if (const std::size_t at = words.find(file.string()); at != std::string::npos) words.erase(at, file.string().size());
    const auto latin = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    EXPECT_TRUE(std::none_of(words.begin(), words.end(), latin)) << shown;
}
VELT_GCC12_FALSE_ALARMS_END

}  // namespace
}  // namespace velt::mgr
