// The import of a saved file: a generated "WIPS_EPA" file of 20,000 records
// (CP949, each record with a title, an abstract of about 1 KB and claims of
// about 3 KB) imported by CSearchEngine::ImportFile into a fresh database,
// against a baseline that reads and cuts the same file, parses each record
// with the same plug-in and writes it with one prepared INSERT into
// AgtSearchResult, all in one transaction. Prints both times, their ratio
// (target at most 3) and the peak resident memory the import added (target at
// most 3 times the file's size).
//
// Usage: bench_agent_import [records, default 20000] [folder]
// (default folder: a fresh one under /tmp, removed afterwards).

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CPatentFields.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSite.h"
#include "agent/engine/CSearchSiteList.h"
#include "datamgr/core/db/Database.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/VeltPlugin.h"

#include <QApplication>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Finds the line that starts with the key and a colon, such as "VmRSS:   51200 kB", and gives
// 51200: atol skips the blanks and stops at the unit. 0 when the key has no line.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

// Resets the peak resident size to the present one.
void ResetPeak() {
    // The kernel restarts VmHWM from here, so the peak read after the import leaves out what
    // generating the file took.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Adds whole words until the length is reached, so the text can run past it by part of a word and
// its blank. Lengths count UTF-8 bytes: a Korean syllable takes three here and two once in CP949,
// so the saved text comes out shorter than asked.
std::string Words(std::mt19937& rng, std::size_t bytes) {
    static const char* kWords[] = {"반도체", "기판", "transistor", "전극", "layer", "형성", "방법", "장치", "gate",
                                   "절연막", "silicon", "제어부", "신호", "memory", "회로"};
    std::string out;
    while (out.size() < bytes) {
        // The divisor is the number of entries in kWords and has to change with it.
        out += kWords[rng() % 15];
        out += ' ';
    }
    return out;
}

std::string GenerateFile(int records) {
    // The fixed seed gives the same file for the same record count, so runs can be compared.
    std::mt19937 rng(7);
    std::string text;
    for (int i = 0; i < records; ++i) {
        text += "[출원번호]EP" + std::to_string(1000000 + i) + "[/]\r\n";
        // Days run from 10 to 27, so each has two digits and exists in January: record 0 gets 10,
        // record 17 gets 27, record 18 gets 10 again.
        text += "[출원일자]2004-01-" + std::to_string(10 + i % 18) + "[/]\r\n";
        text += "[명칭]" + Words(rng, 80) + "[/]\r\n";
        text += "[요약]" + Words(rng, 1000) + "[/]\r\n";
        // The two empty lines after the last field end the record; the baseline cuts at this run
        // of three line ends.
        text += "[청구항]" + Words(rng, 3000) + "[/]\r\n\r\n\r\n";
    }
    return velt::text::fromUtf8(text, velt::text::Encoding::Cp949);
}

}  // namespace

int main(int argc, char** argv) {
    // Message boxes would need a screen: none is shown (no box is expected).
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt picks its platform while this object is built, so the variable has to be set before it.
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 20000;
    const bool ownFolder = argc <= 2;
    const fs::path folder = ownFolder ? fs::temp_directory_path() / ("bench_agent_import_" + std::to_string(getpid()))
                                      : fs::path(argv[2]);
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "run");
    fs::create_directories(folder / "plugins");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("VELT_HOME", (folder / "home").c_str(), 1);
    setenv("VELT_RUNTIME_DIR", (folder / "run").c_str(), 1);

    // The site: the NOLK plug-in under the form's name, a rule per field.
    fs::copy_file(NOLK_PLUGIN, folder / "plugins" / "libWIPS_EPA.so", fs::copy_options::overwrite_existing);
    {
        // The labels are those GenerateFile writes, and "[/]" closes each field; a label changed
        // in one place has to change in the other.
        const std::string rules =
            "#\nDB_ID:WIPS_EPA%DESCRIPTION:WIPS EPA%REMOVE_TAG:NO%PATENT_RULE:AppNum|[출원번호]$[/]&"
            "AppDate|[출원일자]$[/]&Title|[명칭]$[/]&Abstract|[요약]$[/]&ClamimScope|[청구항]$[/]%\n#\n";
        // The rules go out in CP949 like the saved file, so the labels match byte for byte. The
        // temporary stream closes at the end of the statement, before LoadAll reads the folder.
        std::ofstream(folder / "home" / "detail_patent.cfg", std::ios::binary)
            << velt::text::fromUtf8(rules, velt::text::Encoding::Cp949);
        std::ofstream(folder / "home" / "search_url.cfg", std::ios::binary) << "";
        std::ofstream(folder / "home" / "patent_list.cfg", std::ios::binary) << "";
    }
    velt::agent::CSearchSiteList sites;
    sites.SetConfigFolder(folder / "home");
    sites.SetPluginFolders({folder / "plugins"});
    sites.LoadAll();
    velt::agent::SetAgentSiteList(&sites);
    const velt::agent::CSearchSite* site = sites.FindSite("WIPS_EPA");
    // Checked once here, since the baseline calls the parse function for each record without a
    // check.
    if (!site || !site->GetParseDetailPatent()) {
        std::fprintf(stderr, "the WIPS_EPA site or its plug-in is missing\n");
        return 1;
    }

    const fs::path savedFile = folder / "wips_epa.txt";
    {
        // The generated text is released at the end of this block, before resident memory is first
        // sampled.
        const std::string bytes = GenerateFile(records);
        std::ofstream(savedFile, std::ios::binary) << bytes;
    }
    const double fileBytes = static_cast<double>(fs::file_size(savedFile));
    std::printf("file: %d records, %.1f MB\n", records, fileBytes / 1e6);
    std::fflush(stdout);

    // The import through the data manager, into a fresh database.
    const fs::path dbFile = folder / "velt21.db";
    // A folder named on the command line is kept between runs and may hold the last run's
    // database.
    fs::remove(dbFile);
    velt::mgr::CreateAnalysisDatabase(dbFile);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, dbFile);
    std::int32_t subject = 0;
    {
        velt::db::Connection db(dbFile);
        db.execute("INSERT INTO ArcSubjectTree(subject_name,parent,status,reg_date) VALUES('bench',1,2,Now())");
        subject = static_cast<std::int32_t>(db.lastInsertId());
    }
    velt::forms::initialiseFormsRuntime();
    Velt2Mgr_Register();
    velt::agent::CSearchEngine engine;
    engine.CreateFetchWindows();
    const std::int32_t job = velt::agent::CJobMangerWnd::GetJobID(subject);
    if (job < 1) {
        std::fprintf(stderr, "no job id\n");
        return 1;
    }

    // Resident size before the import, taken from the later peak: 60000 kB before and a peak of
    // 200000 kB give 140000 kB added.
    const long rssBefore = StatusKb("VmRSS");
    ResetPeak();
    const auto importStart = Clock::now();
    const int imported = engine.ImportFile(job, "WIPS_EPA", savedFile.string());
    const double importSeconds = Seconds(Clock::now() - importStart);
    // Read before the shutdown and the baseline, so neither counts towards the import's peak.
    const long peakAdded = StatusKb("VmHWM") - rssBefore;
    Velt2Mgr_Shutdown();

    // The baseline: the same reading, cutting and parse, one prepared INSERT
    // per record in one transaction.
    const fs::path baseFile = folder / "baseline.db";
    fs::remove(baseFile);
    velt::mgr::CreateAnalysisDatabase(baseFile);
    const auto baseStart = Clock::now();
    int stored = 0;
    {
        std::ifstream in(savedFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text = velt::text::toUtf8(text, velt::text::Encoding::Cp949);
        // Only the record ends change; single CR LF pairs within a record stay.
        velt::text::replaceAll(text, "\r\n\r\n\r\n", "\n\n\n");
        while (text.find(" :") != std::string::npos) velt::text::replaceAll(text, " :", ":");
        velt::agent::CPatentFields fields;
        sqlite3* db = nullptr;
        sqlite3_open_v2(baseFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO AgtSearchResult(job_id,appl_num,appl_date,title,abstract,claim_scope) "
                           "VALUES(?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        std::size_t start = 0;
        // With "A\n\n\nB\n\n\n" the first cut is at 1 and start moves to 4, the second is at 5 and
        // start moves to 8, where the search ends. Text after the last separator is not stored.
        for (std::size_t at = text.find("\n\n\n"); at != std::string::npos; at = text.find("\n\n\n", start)) {
            const std::string_view record(text.data() + start, at + 3 - start);
            // Moved on before the parse, so a record the plug-in refuses is passed over and not
            // found again.
            start = at + 3;
            fields.Clear();
            if (!site->GetParseDetailPatent()(site->GetRuleDetail().GetView(), record.data(), record.size(),
                                              fields.Pointers(), fields.Sizes()))
                continue;
            sqlite3_bind_int(insert, 1, 1);
            // In the order of the INSERT's columns after job_id.
            const int columns[] = {VELT_FIELD_AppNum, VELT_FIELD_AppDate, VELT_FIELD_Title, VELT_FIELD_Abstract,
                                   VELT_FIELD_ClamimScope};
            for (int c = 0; c < 5; ++c) {
                const std::string_view value = fields.Text(columns[c]);
                // Parameters count from 1 and the first is the job id, so field 0 binds to 2 and
                // field 4 to 6. SQLite copies the bytes, so refilling the fields cannot change a
                // bound value.
                sqlite3_bind_text(insert, c + 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(insert) == SQLITE_DONE) ++stored;
            // The statement must be reset before it can be bound again for the next record.
            sqlite3_reset(insert);
        }
        // Finalized before the close, which SQLite refuses while a statement is still open.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const double baseSeconds = Seconds(Clock::now() - baseStart);

    std::printf("import:   %d records in %.2f s\n", imported, importSeconds);
    std::printf("baseline: %d records in %.2f s\n", stored, baseSeconds);
    std::printf("ratio:    %.2f (target <= 3)\n", baseSeconds > 0 ? importSeconds / baseSeconds : 0.0);
    // 163840 kB added for a file of 80000000 bytes prints 160.0 MB and 2.10 x the file.
    std::printf("memory:   peak resident added %.1f MB = %.2f x the file (target <= 3)\n", peakAdded / 1024.0,
                peakAdded * 1024.0 / fileBytes);
    if (ownFolder) fs::remove_all(folder);
    // The targets are only printed: a missed one does not change the exit code.
    return 0;
}
