/*
 * Gives each test its surroundings: one shared QApplication, a private folder tree announced
 * through environment variables, a hook that catches program launches, and a database of chart
 * tables. The folder and recorder classes work by lifetime, setting things up in the constructor
 * and undoing files or hook in the destructor. Environment and hook belong to the whole process,
 * so two homes alive at once would compete for the same variables.
 */
#include "MainTestSupport.h"

#include "platform/db/Connection.h"
#include "tests/support/FileBytes.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace orbinal::test {

void EnsureQApplication() {
    // A second call returns here, since Qt allows just one application object per process.
    if (QApplication::instance()) return;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static rather than locals of a finished call.
    static int argc = 1;
    static char name[] = "orbinal_test";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The object is never deleted here, so it serves every later test in the process.
    new QApplication(argc, argv);
}

TempVeltHome::TempVeltHome() {
    // Process id and counter together keep folders apart: process 4711 gets orbinal_test_4711_0,
    // then orbinal_test_4711_1. The id separates test programs running at the same time.
    static std::atomic<int> counter{0};
    m_root =
        fs::temp_directory_path() / ("orbinal_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // An earlier process with the same id may have left its folder behind; its files must not show
    // up in this test.
    fs::remove_all(m_root);
    m_home = m_root / "home";
    m_runtime = m_root / "run";
    fs::create_directories(m_home);
    fs::create_directories(m_runtime);
    ::chmod(m_runtime.c_str(), 0700);
    ::setenv("VELT_HOME", m_home.c_str(), 1);
    ::setenv("VELT_RUNTIME_DIR", m_runtime.c_str(), 1);
    // The user's own data home (where kept workbooks go when the working
    // folder is not the user's alone) is the test's too.
    ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
}

TempVeltHome::~TempVeltHome() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which matters because an
    // exception leaving a destructor ends the program.
    fs::remove_all(m_root, ec);
}

LaunchRecorder::LaunchRecorder(bool answer_) : answer(answer_) {
    // The hook captures this object, so the recorder must stay at its address until the destructor
    // puts the former hook back. Nested recorders therefore have to end in reverse order. Since
    // answer is read at each launch, a test can change it midway and later launches get the new
    // result.
    m_previous = velt::win::setLaunchHook([this](const velt::win::LaunchRequest& r) {
        requests.push_back(r);
        return answer;
    });
}

LaunchRecorder::~LaunchRecorder() {
    velt::win::setLaunchHook(m_previous);
}

std::string ReadFile(const fs::path& file) {
    // Read through SQLite's own file layer: the program's connections may
    // have the file open (FileBytes.h).
    return velt::testsupport::fileBytes(file);
}

void WriteFile(const fs::path& file, const std::string& content) {
    // Binary mode keeps the bytes exactly as given, and trunc drops whatever the file held before.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

void CreateChartFixture(const fs::path& file) {
    // The CREATE statements below have no IF NOT EXISTS, so the file must not hold these tables
    // yet; SQLite rejects creating a table twice.
    velt::db::Connection db(file);
    std::vector<std::string> cellTables;
    for (int n = 1; n <= 46; ++n) {
        // These numbers stay out of the plain cell layout. Most are created further down with
        // columns of their own, 17 to 20 as an A and a B table; 38 and 41 get no table here.
        if (n == 9 || n == 17 || n == 18 || n == 19 || n == 20 || n == 28 || n == 37 || n == 39 || n == 45 || n == 46 ||
            n == 38 || n == 41 || n == 40 || n == 43 || n == 44)
            continue;
        // Three digits make a name such as CHT007, six characters and the terminator, which fits
        // the eight bytes.
        char id[8];
        std::snprintf(id, sizeof id, "CHT%03d", n);
        cellTables.push_back(id);
    }
    for (const char* t : {"CHT017A", "CHT018A", "CHT019A", "CHT020A"}) cellTables.push_back(t);
    for (const std::string& t : cellTables) {
        // SQL cannot bind a table name, so it is joined into the statement, while the cell texts
        // are bound. CHT013 gets "CHT013 r0 c1" at row 0, column 1 and "CHT013 r1 c0" at row 1,
        // column 0.
        db.execute("CREATE TABLE " + t + " (row INTEGER, col INTEGER, val TEXT)");
        db.execute("INSERT INTO " + t + " VALUES (0, 1, ?)", {t + " r0 c1"});
        db.execute("INSERT INTO " + t + " VALUES (1, 0, ?)", {t + " r1 c0"});
    }
    db.execute("CREATE TABLE CHT009 (Main TEXT, Sub TEXT, Num INTEGER)");
    db.execute("INSERT INTO CHT009 VALUES ('CHT009 main', 'CHT009 sub', 9)");
    db.execute("INSERT INTO CHT009 VALUES ('CHT009 main2', 'CHT009 sub2', 10)");
    for (const char* t : {"CHT017B", "CHT018B", "CHT019B", "CHT020B"}) {
        db.execute(std::string("CREATE TABLE ") + t + " (Item TEXT, YearB TEXT)");
        db.execute(std::string("INSERT INTO ") + t + " VALUES (?, '1998')", {std::string(t) + " item"});
        db.execute(std::string("INSERT INTO ") + t + " VALUES (?, '1999')", {std::string(t) + " item2"});
    }
    db.execute("CREATE TABLE CHT028 (row INTEGER, col INTEGER, val TEXT, state TEXT)");
    db.execute("INSERT INTO CHT028 VALUES (0, 1, 'CHT028 r0 c1', '1')");
    db.execute("CREATE TABLE CHT037 (YearB TEXT, APNum TEXT, AINum TEXT)");
    db.execute("INSERT INTO CHT037 VALUES ('1998', 'CHT037 ap', 'CHT037 ai')");
    db.execute("INSERT INTO CHT037 VALUES ('1999', 'CHT037 ap2', 'CHT037 ai2')");
    db.execute("CREATE TABLE CHT039 (An TEXT, Bn TEXT, Cn TEXT, Dn TEXT)");
    db.execute("INSERT INTO CHT039 VALUES ('CHT039 a', 'CHT039 b', 'CHT039 c', 'CHT039 d')");
    db.execute("INSERT INTO CHT039 VALUES ('CHT039 a2', 'CHT039 b2', 'CHT039 c2', 'CHT039 d2')");
    // The report pages read these by position.
    db.execute("CREATE TABLE CHT040 (An TEXT, Bn TEXT, Cn TEXT, Dn TEXT, En TEXT)");
    db.execute("CREATE TABLE CHT043 (A TEXT, B TEXT, C TEXT, D TEXT, E TEXT, F TEXT, G TEXT, H TEXT, I TEXT, J TEXT, "
               "K TEXT, L TEXT, M TEXT, N TEXT, O TEXT, P TEXT, Q TEXT, R TEXT)");
    db.execute("CREATE TABLE CHT044 (A TEXT, B TEXT, C TEXT)");
    for (const char* n : {" a", " a2"}) {
        db.execute("INSERT INTO CHT040 (An) VALUES (?)", {std::string("CHT040") + n});
        // The suffix keeps its leading space, so the first row holds "CHT043 a" in A and " a" in
        // E; the columns not named stay NULL.
        db.execute("INSERT INTO CHT043 (A, E) VALUES (?, ?)", {std::string("CHT043") + n, std::string(n)});
        db.execute("INSERT INTO CHT044 (A) VALUES (?)", {std::string("CHT044") + n});
    }
    db.execute("CREATE TABLE CHT045 (A TEXT, B TEXT)");
    // The field list names columns of the working copy.
    db.execute("INSERT INTO CHT045 VALUES ('appl_num', 'CHT045 b')");
    db.execute("INSERT INTO CHT045 VALUES ('title', 'CHT045 b2')");
    // The columns appl_num and title must keep the names stored in CHT045 above, or that field
    // list would point at nothing.
    db.execute("CREATE TABLE ApplMainTemp (appl_num TEXT, title TEXT, filter_flag INTEGER)");
    db.execute("INSERT INTO ApplMainTemp VALUES ('ApplMainTemp a', 'ApplMainTemp b', 1)");
    db.execute("INSERT INTO ApplMainTemp VALUES ('ApplMainTemp a2', 'ApplMainTemp b2', 1)");
    db.execute("CREATE TABLE CHT046 (A TEXT, B TEXT, C TEXT, D TEXT)");
    db.execute("INSERT INTO CHT046 VALUES ('CHT046 a', 'CHT046 b', 'CHT046 c', 'CHT046 d')");
    db.execute("INSERT INTO CHT046 VALUES ('CHT046 a2', 'CHT046 b2', 'CHT046 c2', 'CHT046 d2')");
    // Number 100 lies outside the loop's range, so this cell table is made separately.
    db.execute("CREATE TABLE CHT100 (row INTEGER, col INTEGER, val TEXT)");
    db.execute("INSERT INTO CHT100 VALUES (0, 1, 'CHT100 r0 c1')");
}

}  // namespace orbinal::test
