/*
 * Puts the default site files into a folder one at a time. A name already taken is passed over;
 * otherwise the bytes go to a temporary file beside the target, are synced, and get the final name
 * by a hard link.
 */
#include "agent/engine/ShippedSiteFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace velt::agent {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    // write may take only part of the bytes, so the loop drops what was taken and goes on with the
    // rest.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the file under a private temporary name, then links it to its name,
// which fails rather than replace a file that appeared meanwhile.
bool WriteNewFile(const std::filesystem::path& path, std::string_view content) {
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is closed even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    return ok;
}

}  // namespace

InstallResult InstallShippedSiteFiles(const std::filesystem::path& folder) {
    InstallResult result;
    for (const ShippedFile& file : ShippedSiteFiles()) {
        const std::filesystem::path path = folder / file.name;
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as present.
        if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) continue;
        if (WriteNewFile(path, file.content))
            result.written.emplace_back(file.name);
        else if (!std::filesystem::exists(path, ec))
            result.failed.emplace_back(file.name);
    }
    return result;
}

}  // namespace velt::agent
