#include "agent/engine/AgentSettings.h"

#include "platform/base/WorkingFolder.h"
#include "platform/text/Cp949Width.h"
#include "platform/win/Registry.h"

namespace velt::agent {

namespace {
constexpr const char* kFolderValue = "FileImportFolderPath";
// A value that does not fit the 200-byte buffer it was read into (with its
// terminator) reads as missing.
constexpr std::size_t kMaxValueWidth = 199;

std::string WorkingFolderText() {
    try {
        return velt::workingFolder().string();
    } catch (const std::exception&) {
        return {};
    }
}
}  // namespace

std::string ReadFileImportFolderPath() {
    const std::optional<std::string> value = velt::win::regQueryString(velt::win::kVeltRegistryKey, kFolderValue);
    if (!value || value->empty() || velt::text::cp949Width(*value) > kMaxValueWidth) return WorkingFolderText();
    return *value;
}

void WriteFileImportFolderPath(const std::string& strPath) {
    velt::win::regSetString(velt::win::kVeltRegistryKey, kFolderValue, strPath);
}

std::string DatabasePassword() {
    return velt::win::regGetString(velt::win::kVeltRegistryKey, "DatabasePassword", "tarvoqe!");
}

}  // namespace velt::agent
