// Writes its working folder and its arguments, each followed by a NUL byte,
// to the file named by its first argument (through a temporary file and a
// rename, so that a reader never sees half of it).
// Usage: win_test_argdump <outFile> [args...]

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return 1;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    std::fwrite(cwd, 1, std::string(cwd).size() + 1, f);
    for (int i = 2; i < argc; ++i) std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, f);
    if (std::fclose(f) != 0) return 1;
    return std::rename(tmp.c_str(), out.c_str()) == 0 ? 0 : 1;
}
