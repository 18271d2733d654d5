#pragma once
// What the fuzz targets share: a private working folder for the process,
// writing an input into a file there, and taking values from an input.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace velt::fuzz {

// The process's own working folder ($VELT_HOME), made at the first call.
inline const std::filesystem::path& home() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velt-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (!made) std::abort();
        ::setenv("VELT_HOME", made, 1);
        // Gone when the process ends normally, so that replaying the seeds
        // in every test run leaves no folder behind; kept on a heap string
        // because the handler runs after this function's static is destroyed.
        static const std::string* const removeAtExit = new std::string(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*removeAtExit, ignored);
        });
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

// Values taken from an input, as libFuzzer's FuzzedDataProvider takes them
// (numbers from the end, texts from the front, a backslash ending a text
// unless doubled), so that its corpora mean the same; our own, so that the
// targets also build without clang's headers, for the replay of their seeds.
class FuzzedData {
public:
    FuzzedData(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}

    bool ConsumeBool() { return 1 & ConsumeIntegralInRange<std::uint8_t>(0, 0xFF); }

    template <class T>
    T ConsumeIntegralInRange(T min, T max) {
        static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(std::uint64_t));
        if (min > max) std::abort();
        const std::uint64_t range = std::uint64_t(max) - std::uint64_t(min);
        std::uint64_t result = 0;
        for (std::size_t bits = 0; bits < sizeof(T) * 8 && (range >> bits) > 0 && m_left != 0; bits += 8)
            result = (result << 8) | m_data[--m_left];
        if (range != std::numeric_limits<std::uint64_t>::max()) result %= range + 1;
        return static_cast<T>(std::uint64_t(min) + result);
    }

    std::string ConsumeRandomLengthString(std::size_t most) {
        std::string out;
        for (std::size_t i = 0; i < most && m_left != 0; ++i) {
            char next = char(takeFront());
            if (next == '\\' && m_left != 0) {
                next = char(takeFront());
                if (next != '\\') break;
            }
            out += next;
        }
        return out;
    }

    std::string ConsumeRemainingBytesAsString() {
        std::string out(reinterpret_cast<const char*>(m_data), m_left);
        m_data += m_left;
        m_left = 0;
        return out;
    }

private:
    std::uint8_t takeFront() {
        --m_left;
        return *m_data++;
    }
    const std::uint8_t* m_data;
    std::size_t m_left;
};

}  // namespace velt::fuzz
