/*
 * Exercises the registry functions and the application profile on top of them against a store kept
 * in a file. Each test starts from an empty home folder, writes through the public functions and
 * reads back through them, so the text format of the file stays free to change. The tests cover
 * value types, the life of keys, refused names, concurrent writers and the path under which
 * profile entries are stored.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace velt::win;

namespace {

// Gives each test an empty store. The process id in the folder name keeps test programs running at
// the same time apart, but tests within one process share the folder and must run one after
// another.
class Registry : public ::testing::Test {
protected:
    // Removing the folder first clears what an aborted run with the same process id may have left.
    // It is not created again here, so the first write has to create it.
    void SetUp() override {
        m_home = fs::temp_directory_path() / ("velt_win_reg_" + std::to_string(::getpid()));
        fs::remove_all(m_home);
        ::setenv("VELT_HOME", m_home.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_home); }
    fs::path m_home;
};

TEST_F(Registry, StringsSurviveARoundTripThroughTheFile) {
    // Each text holds something a settings file could take for its own syntax: outer spaces that
    // get trimmed, commas that make a list, a comment sign, line breaks, percent escapes or a
    // section header. "dword:0000002a" must come back as those characters, not as the number 42.
    const std::string values[] = {
        "2.1",
        "",
        "  padded  ",
        "a, b, c",
        "\"quoted\" and 'single'",
        "key=value; comment # hash",
        "C:\\Program Files\\VELT\\",
        "two\nlines\r\n",
        "@Variant(\\0\\0\\0\\x7f)",
        "dword:0000002a",
        "%20 and %U0041",
        "특허 분석 2001-02-23",
        "[section]",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // Every pass writes the same value name, so this also checks that a new string fully
        // replaces the one before.
        ASSERT_TRUE(regSetString(kVeltRegistryKey, "Version", value));
        EXPECT_EQ(regQueryString(kVeltRegistryKey, "Version"), std::optional<std::string>(value));
    }
    EXPECT_TRUE(fs::is_regular_file(m_home / "registry.ini"));
}

TEST_F(Registry, DwordsSurviveARoundTrip) {
    // 0x7fffffff and 0x80000000 lie on either side of the signed 32-bit limit, and 0xffffffff
    // would turn into -1 if it passed through a signed int.
    const std::uint32_t values[] = {0, 1, 42, 0x7fffffff, 0x80000000, 0xffffffff};
    for (std::uint32_t value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(regSetDword(kVeltRegistryKey, "Count", value));
        EXPECT_EQ(regQueryDword(kVeltRegistryKey, "Count"), std::optional<std::uint32_t>(value));
    }
}

TEST_F(Registry, ValueOfTheOtherTypeReadsAsMissing) {
    // The text "42" is chosen because it would parse as a number: the stored type decides, not
    // whether the content could be converted.
    ASSERT_TRUE(regSetString(kVeltRegistryKey, "Text", "42"));
    ASSERT_TRUE(regSetDword(kVeltRegistryKey, "Number", 42));
    EXPECT_FALSE(regQueryDword(kVeltRegistryKey, "Text"));
    EXPECT_EQ(regGetDword(kVeltRegistryKey, "Text", 7), 7u);
    EXPECT_FALSE(regQueryString(kVeltRegistryKey, "Number"));
    EXPECT_EQ(regGetString(kVeltRegistryKey, "Number", "none"), "none");
    // Setting replaces a value of the other type.
    ASSERT_TRUE(regSetString(kVeltRegistryKey, "Number", "now text"));
    EXPECT_FALSE(regQueryDword(kVeltRegistryKey, "Number"));
    EXPECT_EQ(regGetString(kVeltRegistryKey, "Number", ""), "now text");
}

TEST_F(Registry, MissingKeysAndValuesGiveTheDefault) {
    EXPECT_FALSE(regKeyExists(kVeltRegistryKey));
    EXPECT_EQ(regGetString(kVeltRegistryKey, "Version", "0"), "0");
    EXPECT_EQ(regGetDword(kVeltRegistryKey, "Count", 3), 3u);
    // Once the key exists, a value it lacks must still give the default, just as a missing key
    // does.
    ASSERT_TRUE(regSetString(kVeltRegistryKey, "Version", "2.1"));
    EXPECT_EQ(regGetString(kVeltRegistryKey, "Date", "none"), "none");
    EXPECT_EQ(regGetString(kVeltRegistryKey, "Version", "0"), "2.1");
}

TEST_F(Registry, KeysExistOnceCreatedOrHoldingValues) {
    const std::string agentKey = std::string(kVeltRegistryKey) + "\\Agent";
    EXPECT_FALSE(regKeyExists(kVeltRegistryKey));
    ASSERT_TRUE(regCreateKey(kVeltRegistryKey));
    EXPECT_TRUE(regKeyExists(kVeltRegistryKey));
    // Creating a nested key makes its parents exist too, though nothing was written to them
    // directly. Children do not follow: the Agent key below is still missing.
    EXPECT_TRUE(regKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn"));
    EXPECT_FALSE(regKeyExists(agentKey));
    // A created key holds no values.
    EXPECT_FALSE(regQueryString(kVeltRegistryKey, ".key"));
    // No regCreateKey call comes first; writing a value is enough to bring its key into being.
    ASSERT_TRUE(regSetString(agentKey, "FileImportFolderPath", "/home/u/import"));
    EXPECT_TRUE(regKeyExists(agentKey));
    // The same path under the other root is another key.
    EXPECT_FALSE(regKeyExists("HKEY_CURRENT_USER\\SOFTWARE\\Halvorn\\VELT"));
}

// The key here came into being only through the write, so it has to outlast the removal of its
// single value. Deleting reports whether something was removed: a second delete, or one under an
// unknown key, returns false.
TEST_F(Registry, DeletingAValueKeepsTheKey) {
    ASSERT_TRUE(regSetString(kVeltRegistryKey, "Date", "2004-05-06"));
    EXPECT_TRUE(regDeleteValue(kVeltRegistryKey, "Date"));
    EXPECT_FALSE(regQueryString(kVeltRegistryKey, "Date"));
    EXPECT_TRUE(regKeyExists(kVeltRegistryKey));
    EXPECT_FALSE(regDeleteValue(kVeltRegistryKey, "Date"));
    EXPECT_FALSE(regDeleteValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Nobody", "Date"));
}

TEST_F(Registry, InvalidPathsAndNamesAreRefused) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    // Each row pairs one bad half with a good one, so a refusal can only come from the half named
    // in the first column.
    const Case cases[] = {
        {"empty key", "", "Version"},
        {"empty value name", kVeltRegistryKey, ""},
        {"unknown root", "HKEY_SOMEWHERE\\SOFTWARE", "Version"},
        {"no root", "SOFTWARE\\Halvorn\\VELT", "Version"},
        {"empty sub-key", "HKEY_LOCAL_MACHINE\\SOFTWARE\\\\VELT", "Version"},
        {"trailing backslash", "HKEY_LOCAL_MACHINE\\SOFTWARE\\", "Version"},
        {"slash in a sub-key", "HKEY_LOCAL_MACHINE\\SOFTWARE/Other\\VELT", "Version"},
        {"slash in a value name", kVeltRegistryKey, "a/b"},
        {"backslash in a value name", kVeltRegistryKey, "a\\b"},
        {"control character in a value name", kVeltRegistryKey, "a\nb"},
        {"value name of the key marker", kVeltRegistryKey, ".key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(regSetString(c.key, c.value, "x"));
        EXPECT_FALSE(regSetDword(c.key, c.value, 1));
        // Reading under a bad name is no error of its own; the caller gets the default, as for a
        // missing value.
        EXPECT_EQ(regGetString(c.key, c.value, "default"), "default");
        EXPECT_FALSE(regDeleteValue(c.key, c.value));
    }
    // A root alone is a valid key, but only if it is one of the known roots.
    EXPECT_FALSE(isValidRegistryKey("HKEY_SOMEWHERE"));
    EXPECT_TRUE(isValidRegistryKey("HKEY_CURRENT_USER"));
    // Nothing reached the store.
    EXPECT_FALSE(regKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE"));
    EXPECT_FALSE(regKeyExists("HKEY_CURRENT_USER"));
}

// All 80 values go into one key. If a writer saved its own earlier view of the store without
// regard to the others, it would wipe out values they had just added.
TEST_F(Registry, WritesFromSeveralThreadsAreAllKept) {
    constexpr int kThreads = 4;
    constexpr int kValues = 20;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads run. Results of the writes are not checked here; a failed one shows up as a
        // missing value in the loop after the join.
        writers.emplace_back([t] {
            for (int i = 0; i < kValues; ++i)
                regSetDword(kVeltRegistryKey, "T" + std::to_string(t) + "_" + std::to_string(i),
                            static_cast<std::uint32_t>(t * 1000 + i));
        });
    }
    for (std::thread& w : writers) w.join();
    // Each number encodes its writer and index, so thread 3 at index 19 must have left 3019 in
    // T3_19, and a mix-up between threads would show.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(regQueryDword(kVeltRegistryKey, "T" + std::to_string(t) + "_" + std::to_string(i)),
                      std::optional<std::uint32_t>(t * 1000 + i));
}

TEST_F(Registry, ProfileEntriesLiveUnderTheApplicationsKey) {
    AppProfile profile("Local AppWizard-Generated Applications", "Velt 2");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", "none"), "none");
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 5), 5);
    ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File1", "/data/분석.db"));
    // Negative on purpose: profile integers are signed, unlike the plain dword functions.
    ASSERT_TRUE(profile.WriteProfileInt("Settings", "PreviewPages", -3));
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/data/분석.db");
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 5), -3);
    // A string entry is not an integer.
    EXPECT_EQ(profile.GetProfileInt("Recent File List", "File1", 9), 9);

    // The path is the user root, Software, the two constructor arguments and then the section.
    // Reading it with regQueryString proves that profiles share the one store.
    const std::string section =
        "HKEY_CURRENT_USER\\Software\\Local AppWizard-Generated Applications\\Velt 2\\Recent File List";
    EXPECT_EQ(profile.sectionKey("Recent File List"), section);
    EXPECT_EQ(regQueryString(section, "File1"), std::optional<std::string>("/data/분석.db"));

    // Another program's profile and the machine key are separate.
    AppProfile other("Local AppWizard-Generated Applications", "veltagent");
    EXPECT_EQ(other.GetProfileString("Recent File List", "File1", "none"), "none");
    EXPECT_FALSE(regKeyExists(kVeltRegistryKey));
}

}  // namespace
