#pragma once
// The bytes of a file as a test reads or copies them, read through SQLite's
// own file layer (velt::db::readFileHead): a test whose connections have a
// database file open must not open and close the file beside them, since
// closing any descriptor of a file drops every lock the process holds on it
// (KeptLocks.cpp stops the test program then). For test programs that link
// platform_db.

#include "platform/db/FileHead.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

namespace velt::testsupport {

// The whole file; "" when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& file) {
    try {
        return velt::db::readFileHead(file, static_cast<std::size_t>(std::numeric_limits<int>::max()));
    } catch (const velt::db::FileHeadError&) {
        return {};
    }
}

// As std::filesystem::copy_file (to a file that is not there yet), reading
// the source so: throws when it cannot be read or the copy exists.
inline void copyFileBytes(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::string bytes = velt::db::readFileHead(from, static_cast<std::size_t>(std::numeric_limits<int>::max()));
    if (std::filesystem::exists(to)) throw std::runtime_error("copyFileBytes: " + to.string() + " exists");
    std::ofstream out(to, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("copyFileBytes: cannot write " + to.string());
}

}  // namespace velt::testsupport
