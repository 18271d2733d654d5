#include "platform/db/ThreadConnection.h"

#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace velt::db {

namespace {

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
    if (it != connections.end()) return *it->second;
    auto conn = std::make_unique<Connection>(file, mode);
    return *connections.emplace(key, std::move(conn)).first->second;
}

bool closeThreadConnection(const std::filesystem::path& file) {
    return cache().erase(keyOf(file)) > 0;
}

void closeThreadConnections() {
    cache().clear();
}

}  // namespace velt::db
