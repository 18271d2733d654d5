#pragma once
// What the fuzz targets share: a private working folder for the process and
// writing an input into a file there.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace velt::fuzz {

// The process's own working folder ($VELT_HOME), made at the first call.
inline const std::filesystem::path& home() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velt-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (!made) std::abort();
        ::setenv("VELT_HOME", made, 1);
        return std::filesystem::path(made);
    }();
    return folder;
}

inline std::filesystem::path writeFile(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = home() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace velt::fuzz
