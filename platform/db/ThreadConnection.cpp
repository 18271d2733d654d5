/*
 * Gives each thread its own connection per database file, opened on first request and reused until
 * that thread closes it. The map is thread-local, so it needs no lock, and the close functions
 * reach only the calling thread's connections.
 */
#include "platform/db/ThreadConnection.h"

#include "platform/db/DbError.h"

#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace velt::db {

namespace {

// Different spellings of a path should meet in one key, so ./a.db and a.db share a connection. The
// weakly canonical form also works for a file that does not exist yet.
std::string keyOf(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(file, ec);
    if (ec) abs = file;
    std::filesystem::path canon = std::filesystem::weakly_canonical(abs, ec);
    return (ec ? abs.lexically_normal() : canon).string();
}

std::map<std::string, std::unique_ptr<Connection>>& cache() {
    thread_local std::map<std::string, std::unique_ptr<Connection>> connections;
    return connections;
}

}  // namespace

Connection& threadConnection(const std::filesystem::path& file, OpenMode mode) {
    auto& connections = cache();
    std::string key = keyOf(file);
    auto it = connections.find(key);
    // The mode matters only when the connection is opened; a later call gets the open one whatever
    // mode it passes.
    if (it != connections.end()) return *it->second;
    auto conn = std::make_unique<Connection>(file, mode);
    return *connections.emplace(key, std::move(conn)).first->second;
}

namespace {

void refuseInUse(const std::string& key) {
    throw DbError("The connection to " + key + " is still in use and stays open.");
}

}  // namespace

bool closeThreadConnection(const std::filesystem::path& file) {
    auto& connections = cache();
    const std::string key = keyOf(file);
    auto it = connections.find(key);
    if (it == connections.end()) return false;
    if (it->second->inUse()) refuseInUse(key);
    connections.erase(it);
    return true;
}

void closeThreadConnections() {
    auto& connections = cache();
    // All are checked before any is closed, so a refusal leaves every connection open.
    for (const auto& [key, conn] : connections)
        if (conn->inUse()) refuseInUse(key);
    connections.clear();
}

}  // namespace velt::db
