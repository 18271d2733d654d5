#include "shared/KeptEdits.h"

#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <cstdio>

#include <fstream>
#include <system_error>

namespace velt::kept {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUntoldList = "untold.txt";

std::vector<std::string> readUntold() {
    std::vector<std::string> names;
    std::ifstream in(keptFolder() / kUntoldList);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

void writeUntold(const std::vector<std::string>& names) {
    const fs::path list = keptFolder() / kUntoldList;
    if (names.empty()) {
        std::error_code ignored;
        fs::remove(list, ignored);
        return;
    }
    std::string text;
    for (const std::string& name : names) text += name + '\n';
    (void)writeFileWhole(list, text, FileAccess::OwnerOnly);
}

// A file name's part made of the title: no folder separators, no control
// characters, not too long.
std::string namePart(const std::string& title) {
    QString text = QString::fromStdString(title);
    for (QChar& c : text)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|')
            c = u'_';
    return text.left(60).trimmed().toStdString();
}

// A text cut to what a cell holds, at a whole character.
std::string cellText(const std::string& text) {
    QString q = QString::fromStdString(text);
    if (static_cast<std::size_t>(q.size()) <= velt::xlsx::WorkbookWriter::kMaxCellChars) return text;
    qsizetype keep = static_cast<qsizetype>(velt::xlsx::WorkbookWriter::kMaxCellChars);
    if (q.at(keep - 1).isHighSurrogate()) --keep;
    return q.left(keep).toStdString();
}

bool writeWorkbook(const fs::path& path, const Edits& edits, std::string* error) {
    velt::xlsx::WorkbookWriter writer(path.string());
    const auto fail = [&] {
        if (error) *error = writer.lastError();
        return false;
    };
    velt::xlsx::CellFormat bold;
    bold.fontColor = 0xFF0000;
    bold.solidFill = 0xC0C0C0;
    const velt::xlsx::FormatHandle caption = writer.addFormat(bold);
    for (const Sheet& s : edits.sheets) {
        const velt::xlsx::SheetHandle sheet = writer.addSheet(s.name);
        if (!sheet.valid()) return fail();
        for (std::size_t c = 0; c < s.captions.size(); ++c)
            if (!writer.writeString(sheet, 0, static_cast<int>(c), s.captions[c], caption)) return fail();
        for (std::size_t r = 0; r < s.rows.size(); ++r)
            for (std::size_t c = 0; c < s.rows[r].size(); ++c) {
                if (s.rows[r][c].empty()) continue;
                if (!writer.writeString(sheet, static_cast<int>(r) + 1, static_cast<int>(c), cellText(s.rows[r][c])))
                    return fail();
            }
    }
    return writer.close() || fail();
}

std::vector<fs::path>& keptThisRun() {
    static std::vector<fs::path> files;
    return files;
}

}  // namespace

Holder::~Holder() = default;

fs::path keptFolder() {
    return velt::workingFolder() / "Kept";
}

fs::path keepEdits(const Edits& edits, std::string* error) {
    try {
        const fs::path folder = keptFolder();
        fs::create_directories(folder);
        const std::string stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
        const std::string base = stamp + " " + namePart(edits.title);
        fs::path file = folder / (base + ".xlsx");
        for (int n = 2; fs::exists(file); ++n) file = folder / (base + " (" + std::to_string(n) + ").xlsx");
        if (!writeWorkbook(file, edits, error)) {
            std::error_code ignored;
            fs::remove(file, ignored);
            return {};
        }
        std::vector<std::string> untold = readUntold();
        untold.push_back(file.filename().string());
        writeUntold(untold);
        return file;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return {};
    }
}

void forgetKept(const fs::path& file) {
    try {
        std::error_code ignored;
        fs::remove(file, ignored);
        std::vector<std::string> untold = readUntold();
        std::erase(untold, file.filename().string());
        writeUntold(untold);
    } catch (const std::exception&) {
        // The working folder is gone: nothing is left to forget.
    }
}

std::vector<fs::path> takeUntoldKept() {
    std::vector<fs::path> files;
    try {
        for (const std::string& name : readUntold()) {
            const fs::path file = keptFolder() / name;
            if (fs::exists(file)) files.push_back(file);
        }
        writeUntold({});
    } catch (const std::exception&) {
        // No working folder: nothing was kept.
    }
    return files;
}

std::vector<fs::path> keepPendingEdits() {
    forgetKeptThisRun();
    std::vector<fs::path> files;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* holder = dynamic_cast<Holder*>(window);
        if (!holder) continue;
        std::optional<Edits> edits;
        try {
            edits = holder->editsToKeep();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the edits of \"%s\" could not be read to keep them: %s\n",
                         qUtf8Printable(window->windowTitle()), e.what());
            continue;
        }
        if (!edits) continue;
        std::string error;
        const fs::path file = keepEdits(*edits, &error);
        if (file.empty()) {
            std::fprintf(stderr, "the edits of \"%s\" could not be kept: %s\n", edits->title.c_str(), error.c_str());
            continue;
        }
        files.push_back(file);
    }
    keptThisRun() = files;
    return files;
}

void forgetKeptThisRun() {
    for (const fs::path& file : keptThisRun()) forgetKept(file);
    keptThisRun().clear();
}

}  // namespace velt::kept
