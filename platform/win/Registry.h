#pragma once
// A stand-in for the registry: string and DWORD values under key paths, and
// the application profile kept under HKEY_CURRENT_USER. Everything lives in
// registry.ini in the working folder (velt::workingFolder()).
//
// A key path is a root, HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER, followed by
// sub-keys separated by backslashes: "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\VELT".
// Sub-keys and value names are UTF-8 text without slashes, backslashes or
// control characters; a value name must not begin with '.'. Names are
// matched exactly as written (case counts). Invalid paths or names make every
// call fail (false, empty or the default).
//
// Safe to call from several threads and several programs at once: each call
// reads or writes the file under a file lock. Writes are on disk when the
// call returns true.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velt::win {

// The key that the programs share (values "Version", "Date", "FileImportFolderPath").
inline constexpr const char* kVeltRegistryKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\VELT";

bool isValidRegistryKey(std::string_view keyPath);

// A key exists once created, or once it or a sub-key holds a value.
bool regKeyExists(std::string_view keyPath);
// Creates the key (parents included). True when it exists afterwards.
bool regCreateKey(std::string_view keyPath);

// Empty when the key or value is missing, or the value is not of that type.
std::optional<std::string> regQueryString(std::string_view keyPath, std::string_view valueName);
std::optional<std::uint32_t> regQueryDword(std::string_view keyPath, std::string_view valueName);

std::string regGetString(std::string_view keyPath, std::string_view valueName, std::string_view defaultValue);
std::uint32_t regGetDword(std::string_view keyPath, std::string_view valueName, std::uint32_t defaultValue);

// Create the key when missing and replace a value of either type.
bool regSetString(std::string_view keyPath, std::string_view valueName, std::string_view value);
bool regSetDword(std::string_view keyPath, std::string_view valueName, std::uint32_t value);

// False when the value did not exist or could not be removed.
bool regDeleteValue(std::string_view keyPath, std::string_view valueName);

// The framework's application profile: entries by section under
// HKEY_CURRENT_USER\Software\<registryKey>\<profileName>\<section>, in the
// same store. Strings are string values, integers DWORD values.
class AppProfile {
public:
    // e.g. AppProfile("Local AppWizard-Generated Applications", "Velt 2")
    AppProfile(std::string registryKey, std::string profileName);

    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue = {}) const;
    bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) const;
    // An entry that is missing or not an integer gives the default.
    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value) const;

    // The key path of a section.
    std::string sectionKey(std::string_view section) const;

private:
    std::string m_registryKey;
    std::string m_profileName;
};

}  // namespace velt::win
