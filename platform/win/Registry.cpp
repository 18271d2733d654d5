/*
 * Keeps a tree of registry-like keys and typed values in one INI file, registry.ini in the working
 * folder, through QSettings. A key path is checked and turned into a slash-separated group, and a
 * value becomes an entry in that group whose text starts with its type. The code holds no cache of
 * its own: each operation works out the file path and opens its own QSettings, and a change counts
 * as made only once it has been synced to disk. AppProfile adds no storage, it just builds a
 * per-profile key path and calls the same functions.
 */
#include "platform/win/Registry.h"

#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <charconv>
#include <cstdio>
#include <exception>

namespace velt::win {

namespace {

// Every value is stored with its type in front, so that a DWORD never reads
// as a string or the other way round.
const QString kStringPrefix = QStringLiteral("sz:");
// Eight lowercase hex digits follow, so 255 is stored as "dword:000000ff".
const QString kDwordPrefix = QStringLiteral("dword:");
// Marks a key created without values; value names may not begin with '.'.
const QString kKeyMarker = QStringLiteral(".key");

// Checks one path component or value name. The length limit counts UTF-8 bytes, not characters.
// The loop variable is unsigned so that bytes from 0x80 up pass; as negative chars they would fall
// below 0x20 and be refused. Both slashes are refused because they separate levels, in key paths
// here or in QSettings.
bool isValidName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return true;
}

// Stricter than the check for key components, which may start with a dot: this keeps callers from
// reading, writing or deleting the key marker as if it were a value.
bool isValidValueName(std::string_view name) {
    return isValidName(name) && name.front() != '.';
}

// "HKEY_LOCAL_MACHINE\\A\\B" -> "HKEY_LOCAL_MACHINE/A/B"; empty when invalid.
std::optional<QString> groupOf(std::string_view keyPath) {
    QStringList parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = keyPath.find('\\', start);
        std::string_view component = keyPath.substr(start, end == std::string_view::npos ? end : end - start);
        // A leading, doubled or trailing backslash yields an empty component and fails here, as
        // does an empty path: "HKEY_CURRENT_USER\\A\\" ends with "" after A.
        if (!isValidName(component)) return std::nullopt;
        parts << QString::fromUtf8(component.data(), static_cast<qsizetype>(component.size()));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The root must match exactly, including case. A root on its own is a valid key.
    if (parts.front() != QLatin1String("HKEY_LOCAL_MACHINE") && parts.front() != QLatin1String("HKEY_CURRENT_USER"))
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

std::optional<QString> settingsFile() {
    try {
        return QString::fromStdString((velt::workingFolder() / "registry.ini").string());
    } catch (const std::exception&) {
        // Callers treat a missing working folder like any other failure: reads find nothing,
        // writes return false.
        return std::nullopt;
    }
}

QString toQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The stored text of a value, or empty when the key or value is missing.
std::optional<QString> readRaw(std::string_view keyPath, std::string_view valueName) {
    std::optional<QString> group = groupOf(keyPath);
    std::optional<QString> file = settingsFile();
    if (!group || !file || !isValidValueName(valueName)) return std::nullopt;
    QSettings settings(*file, QSettings::IniFormat);
    QVariant value = settings.value(*group + QLatin1Char('/') + toQ(valueName));
    // QSettings reads an unquoted comma-separated entry, such as one edited by hand, as a string
    // list; that counts as missing.
    if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// Writes the settings' file. Qt writes it beside the old one, forces it to
// the disk and renames it into place, keeping the old file's mode; the
// folder is synced after, as every file the programs replace.
bool saved(QSettings& settings) {
    // Syncing here rather than leaving it to the QSettings destructor is what lets a write error
    // reach the caller.
    settings.sync();
    if (settings.status() != QSettings::NoError) return false;
    velt::syncFolderOf(settings.fileName().toStdString());
    return true;
}

// The key need not exist beforehand: storing a value brings its group into being. An earlier value
// of either type is replaced.
bool writeRaw(std::string_view keyPath, std::string_view valueName, const QString& stored) {
    std::optional<QString> group = groupOf(keyPath);
    std::optional<QString> file = settingsFile();
    if (!group || !file || !isValidValueName(valueName)) return false;
    QSettings settings(*file, QSettings::IniFormat);
    settings.setValue(*group + QLatin1Char('/') + toQ(valueName), stored);
    return saved(settings);
}

// Accepts exactly eight hex digits after the prefix, which cannot overflow 32 bits.
// "dword:0000001a" gives 26, while "dword:1a" is refused for its length and "dword:0000001g"
// because parsing stops before the end.
std::optional<std::uint32_t> parseDword(const QString& stored) {
    if (!stored.startsWith(kDwordPrefix)) return std::nullopt;
    const QByteArray digits = stored.mid(kDwordPrefix.size()).toLatin1();
    if (digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.constData() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

bool isValidRegistryKey(std::string_view keyPath) {
    return groupOf(keyPath).has_value();
}

// A key exists if it holds a value, the marker or a subkey, so creating A\\B also makes A exist.
bool regKeyExists(std::string_view keyPath) {
    std::optional<QString> group = groupOf(keyPath);
    std::optional<QString> file = settingsFile();
    if (!group || !file) return false;
    QSettings settings(*file, QSettings::IniFormat);
    settings.beginGroup(*group);
    return !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
}

bool regCreateKey(std::string_view keyPath) {
    if (regKeyExists(keyPath)) return true;
    std::optional<QString> group = groupOf(keyPath);
    std::optional<QString> file = settingsFile();
    if (!group || !file) return false;
    QSettings settings(*file, QSettings::IniFormat);
    settings.setValue(*group + QLatin1Char('/') + kKeyMarker, QStringLiteral("1"));
    return saved(settings);
}

// A value stored as a DWORD gives the same empty result as a missing one.
std::optional<std::string> regQueryString(std::string_view keyPath, std::string_view valueName) {
    std::optional<QString> stored = readRaw(keyPath, valueName);
    if (!stored || !stored->startsWith(kStringPrefix)) return std::nullopt;
    return stored->mid(kStringPrefix.size()).toStdString();
}

std::optional<std::uint32_t> regQueryDword(std::string_view keyPath, std::string_view valueName) {
    std::optional<QString> stored = readRaw(keyPath, valueName);
    if (!stored) return std::nullopt;
    return parseDword(*stored);
}

// The default also stands in for a value of the other type, an invalid name or an unavailable
// working folder.
std::string regGetString(std::string_view keyPath, std::string_view valueName, std::string_view defaultValue) {
    return regQueryString(keyPath, valueName).value_or(std::string(defaultValue));
}

std::uint32_t regGetDword(std::string_view keyPath, std::string_view valueName, std::uint32_t defaultValue) {
    return regQueryDword(keyPath, valueName).value_or(defaultValue);
}

bool regSetString(std::string_view keyPath, std::string_view valueName, std::string_view value) {
    return writeRaw(keyPath, valueName, kStringPrefix + toQ(value));
}

bool regSetDword(std::string_view keyPath, std::string_view valueName, std::uint32_t value) {
    // Eight digits and the terminating null.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
    return writeRaw(keyPath, valueName, kDwordPrefix + QLatin1String(digits));
}

bool regDeleteValue(std::string_view keyPath, std::string_view valueName) {
    std::optional<QString> group = groupOf(keyPath);
    std::optional<QString> file = settingsFile();
    if (!group || !file || !isValidValueName(valueName)) return false;
    QSettings settings(*file, QSettings::IniFormat);
    const QString key = *group + QLatin1Char('/') + toQ(valueName);
    // Checked before the marker is set, so that a failed delete does not create the key.
    if (!settings.contains(key)) return false;
    // Removing the last value must not make the key itself disappear.
    settings.setValue(*group + QLatin1Char('/') + kKeyMarker, QStringLiteral("1"));
    // The marker and the removal reach the file in the same sync.
    settings.remove(key);
    return saved(settings);
}

AppProfile::AppProfile(std::string registryKey, std::string profileName)
    : m_registryKey(std::move(registryKey)), m_profileName(std::move(profileName)) {}

// Joins the parts unchecked; groupOf judges the result later. An empty part leaves an empty
// component, so reads give the default and writes return false. A backslash inside a part adds a
// further level.
std::string AppProfile::sectionKey(std::string_view section) const {
    std::string key = "HKEY_CURRENT_USER\\Software\\";
    key += m_registryKey;
    key += '\\';
    key += m_profileName;
    key += '\\';
    key += section;
    return key;
}

std::string AppProfile::GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view defaultValue) const {
    return regGetString(sectionKey(section), entry, defaultValue);
}

bool AppProfile::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) const {
    return regSetString(sectionKey(section), entry, value);
}

// Negative numbers survive the trip through the unsigned type: -1 is stored as "dword:ffffffff"
// and converts back to -1. A DWORD above 2147483647 written by other means therefore reads as
// negative.
int AppProfile::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const {
    std::optional<std::uint32_t> value = regQueryDword(sectionKey(section), entry);
    return value ? static_cast<int>(*value) : defaultValue;
}

bool AppProfile::WriteProfileInt(std::string_view section, std::string_view entry, int value) const {
    return regSetDword(sectionKey(section), entry, static_cast<std::uint32_t>(value));
}

}  // namespace velt::win
