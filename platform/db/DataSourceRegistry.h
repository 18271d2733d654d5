#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velt::db {

// Named data sources: the programs find the analysis database by a name
// ("velt2") that the main program registers at every start and whenever the
// user opens another database file.
//
// The registry is the file datasources.ini in the working folder
// (velt::workingFolder(), so $VELT_HOME in tests), a [DataSources] section of
// name=path lines. Names compare ASCII case-insensitively; paths are stored
// absolute (a relative path is taken from the current folder when it is
// registered), since the programs run with different current folders.
//
// Threads and processes may register, remove and look up at the same time:
// changes are made under an exclusive lock on datasources.ini.lock and written
// to a temporary file that is renamed over the registry, so a reader sees the
// whole old or the whole new file and no concurrent change is lost.
// Every function throws DbError when the file cannot be read or written.

// Adds the data source or replaces its path. Throws DbError for an empty name,
// a name with '=', '[', ']', ';', '#' or a line break or blanks at either end,
// or a path with a line break.
void registerDataSource(std::string_view name, const std::filesystem::path& file);

// The path registered under the name, or nullopt. On a thread that holds a
// DataSourcePin of the name, the pinned file.
std::optional<std::filesystem::path> findDataSource(std::string_view name);

// The path the registry gives the name now, whatever a pin of the calling
// thread says (a job telling which file another program has open).
std::optional<std::filesystem::path> registeredDataSource(std::string_view name);

// The path registered under the name; throws DbError("Data source name not
// found: <name>") when there is none.
std::filesystem::path dataSourcePath(std::string_view name);

// Removes the data source; returns whether it was registered.
bool removeDataSource(std::string_view name);

// The registry file (it may not exist yet).
std::filesystem::path dataSourceRegistryFile();

// While it lives, the data source `name` names `file` on the thread that
// made it: findDataSource and dataSourcePath give `file` there, whatever the
// registry says meanwhile. A search job holds one for its whole run, so that
// its hits, their analysis and its job log go to the file it began on while
// another program registers another file. Pins nest (the innermost counts)
// and live on the stack of their thread. An empty `file` pins nothing.
class DataSourcePin {
public:
    DataSourcePin(std::string_view name, std::filesystem::path file);
    ~DataSourcePin();
    DataSourcePin(const DataSourcePin&) = delete;
    DataSourcePin& operator=(const DataSourcePin&) = delete;

private:
    friend std::optional<std::filesystem::path> pinnedDataSource(std::string_view name);
    std::string m_name;
    std::filesystem::path m_file;
    DataSourcePin* m_outer = nullptr;
};

// The file a DataSourcePin of the calling thread gives the name; nullopt
// when none does.
std::optional<std::filesystem::path> pinnedDataSource(std::string_view name);

}  // namespace velt::db
