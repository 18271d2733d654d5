#pragma once
// Requests between the programs name the analysis database they are about.
//
// The main program opens another database file (DB 열기, 다른 이름으로 저장)
// while the value program keeps the one it works on until it follows, and
// every file numbers its subjects from 2: a subject's number alone names a
// subject of whatever file the receiver has open. So a request carries a tag
// of its file in the upper 32 bits of the message parameter whose lower 32
// bits hold what the message always carried (the subject, the place of an
// evaluation). The receiver acts only on a request of the file it has open
// and answers kRequestOfAnotherFile to any other. A tag of 0 names no file: a
// sender that names none is taken to mean the receiver's own.
//
// The tag names the file, not one spelling of its path: the sender may have
// it by a link to its folder or another mount of its share while the
// receiver has it by its own name. It is taken from the file's device and
// inode (velt::db::fileIdentity), and from the name only where no file is
// there. A tag is 32 bits: two files whose tags are equal are taken for one,
// one chance in four thousand million for two given files.

#include "platform/db/FileIdentity.h"

#include <cstdint>
#include <filesystem>

namespace velt {

// The tag of a database file; never 0.
inline std::uint32_t databaseFileTag(const std::filesystem::path& file) {
    const std::uint64_t identity = velt::db::fileIdentity(file);
    const std::uint32_t tag = std::uint32_t(identity ^ (identity >> 32));
    return tag == 0 ? 1 : tag;
}

// Whether two names of the programs (the data source, a window's file, the
// value program's own) name one file (velt::db::sameFile).
inline bool sameDatabaseFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    return velt::db::sameFile(a, b);
}

// A message parameter: `value` in the lower 32 bits, the file's tag above.
inline std::uint64_t withDatabaseFileTag(std::uint32_t value, std::uint32_t tag) {
    return (std::uint64_t(tag) << 32) | value;
}
inline std::uint32_t databaseFileTagIn(std::uint64_t parameter) {
    return std::uint32_t(parameter >> 32);
}
inline std::uint32_t valueIn(std::uint64_t parameter) {
    return std::uint32_t(parameter);
}

// The answer to a request about another file than the one the receiver has
// open: nothing was done.
inline constexpr std::intptr_t kRequestOfAnotherFile = 2;

}  // namespace velt
