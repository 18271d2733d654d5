#pragma once
// The update check at start-up: asks the update server whether a newer
// version exists and, when it answers with an update description, starts the
// configured updater with the description as its one argument; the program
// then ends before any window exists.
//
// Updates are off unless both settings of the registry stand-in are set
// (under the program key, both empty by default): UpdateHost, the server
// ("host" for http on port 7073, or "http://host:port" / "https://host:port"),
// and UpdaterProgram, the updater to start. No name from a reply is ever
// started. Runs on the start-up thread, with time-outs of 10 s to connect and
// 30 s in all.

#include <QString>

#include <optional>
#include <string>

namespace orbinal {

// The seven fields of an update reply, in their order.
struct UpdateInfo {
    std::string version, count, totalSize, downloadRoot, files, execProg, description;
};

// Cuts the fields out of a reply (already trimmed). Empty when the reply
// means no update: empty, "NotFound", "Error", an HTML page, a key missing
// or out of order, a value without its ";", or a control character in a
// value.
std::optional<UpdateInfo> ParseUpdateReply(const std::string& reply);

// The updater's command line for a reply, with the working folder in place
// of the program folder.
std::string UpdaterCommandLine(const UpdateInfo& info, const std::string& workDir);

// The address of the version page for the installed version; empty when
// the host setting names no http or https server.
std::string UpdatePageAddress(const std::string& host, const std::string& version);

// The whole check. True when an update description came and the updater was
// asked to start: the caller ends the program with exit code 0.
bool CheckForUpdate(const QString& workDir);

}  // namespace orbinal
