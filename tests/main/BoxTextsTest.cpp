// Every message box the main program can show speaks Korean: the texts of
// its string table, the text-table entries its boxes show, and the literal
// texts handed to a box in its sources. A box may carry a technical detail
// (a path, the database's own words) on a line of its own after a Korean
// sentence, never alone; the few English texts that the program has always
// shown word for word ("Query Error." ...) are listed here by name.
#include "main/shell/MainFrame.h"
#include "main/shell/ShellStrings.h"
#include "main/views/ViewTexts.h"
#include "platform/forms/StringTable.h"
#include "support/MainTestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <set>

namespace orbinal::test {
namespace {

bool HasHangul(const QString& text) {
    for (QChar ch : text)
        if ((ch.unicode() >= 0xAC00 && ch.unicode() <= 0xD7A3) || (ch.unicode() >= 0x3131 && ch.unicode() <= 0x318E))
            return true;
    return false;
}

// The English texts the program shows exactly as it always has.
const std::set<QString> kKeptEnglish = {
    QStringLiteral("Query Error."),       QStringLiteral("Query Error!"),      QStringLiteral("CoCreateInstance Failed."),
    QStringLiteral("VeltMgrDll Failed."), QStringLiteral("VeltMGR Dll ERROR!"),
};

// A box text made elsewhere and handed on in a variable: where it comes from.
struct PassedOn {
    const char* file;
    const char* expression;
    const char* why;
};
const PassedOn kPassedOn[] = {
    {"MainFrameMessages.cpp", "text", "QueueMessageBox hands its text to the box unchanged"},
    {"MainFrameSnapshots.cpp", "error", "the workbook writer's text, from the string table"},
    {"MainFrame.cpp", "KeptEditsText(files)", "the Korean text naming the kept workbooks"},
    {"SubjectCommands.cpp", "failure", "the data manager's own Korean text for a job id it cannot give"},
    {"SubjectCommands.cpp", "QString::fromStdString(sentence)",
     "the Korean sentence of a database file that cannot be written here (velt::db::readOnlySentenceFor)"},
    {"ShellDialogs.cpp", "text.toStdString()", "MessageBox hands its text to the forms runtime"},
    {"SiteCommands.cpp", "NoBrowserText(name, address)", "the string table's sentence and the site's address"},
    {"SingleInstance.cpp", "text",
     "the Korean question about another machine's lock (OtherMachineText, UnknownHolderText)"},
    {"SingleInstance.cpp", "TakeOverFailedText(lock.Path(), why)", "the Korean text naming the lock file and why"},
    {"SingleInstance.cpp", "OtherSessionText(NameOfScreen(*theirs), workDir)",
     "the Korean text naming the other session's display"},
};

// The frame's text table positions of the names the views use.
const std::map<QString, int> kViewTexts = {
    {QStringLiteral("text::kSaveFailed"), orbinal::views::text::kSaveFailed},
    {QStringLiteral("text::kNoSnapshot"), orbinal::views::text::kNoSnapshot},
};
// The wizard's texts are the table's last array (from position 135).
constexpr int kWizardTextStart = 135;

QString SourceRoot() {
    return QString::fromUtf8(VELT_TEST_DATA_DIR) + QStringLiteral("/../../main");
}

// The first argument of every call of a box function in the main program's
// sources: file name and the argument as written (blanks collapsed).
struct BoxCall {
    QString file;
    int line = 0;
    QString argument;
};
std::vector<BoxCall> BoxCallsInSources() {
    std::vector<BoxCall> calls;
    static const QRegularExpression call(QStringLiteral(R"((?:\bMessageBox|\bQueueMessageBox|\bMsgBox)\s*\()"));
    QDirIterator it(SourceRoot(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            // The argument runs to the first comma or closing parenthesis
            // outside parentheses and string literals.
            int depth = 0;
            bool inString = false;
            qsizetype i = found.capturedEnd();
            QString argument;
            for (; i < text.size(); ++i) {
                const QChar ch = text[i];
                if (inString) {
                    argument += ch;
                    if (ch == u'\\' && i + 1 < text.size()) argument += text[++i];
                    else if (ch == u'"') inString = false;
                    continue;
                }
                if (ch == u'"') inString = true;
                if (ch == u'(') ++depth;
                if ((ch == u',' || ch == u')') && depth == 0) break;
                if (ch == u')') --depth;
                argument += ch;
            }
            argument = argument.simplified();
            // Declarations and definitions of the box functions themselves.
            if (argument.startsWith(QStringLiteral("const ")) || argument.isEmpty()) continue;
            calls.push_back({QFileInfo(path).fileName(), int(text.left(found.capturedStart()).count(u'\n')) + 1,
                             argument});
        }
    }
    return calls;
}

// The text of a C++ literal's first piece ("..." with escapes).
QString LiteralText(const QString& argument) {
    static const QRegularExpression literal(QStringLiteral(R"re(QStringLiteral\(\s*"((?:[^"\\]|\\.)*)")re"));
    const QRegularExpressionMatch m = literal.match(argument);
    if (!m.hasMatch()) return {};
    QString text = m.captured(1);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return text;
}

class BoxTextsTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQApplication(); }
};

TEST_F(BoxTextsTest, EveryTextOfTheProgramsStringTableIsKorean) {
    ShellString(IDS_CANNOT_CREATE_FILE_IN);  // registers the table
    int count = 0;
    for (int id = IDS_CANNOT_CREATE_FILE_IN; velt::forms::hasResString(kShellStringModule, id); ++id, ++count) {
        // A Korean sentence stands first; any detail the box is given follows.
        const QString text = ShellString(id);
        EXPECT_TRUE(HasHangul(text.section(u'\n', 0, 0))) << id << ": " << text.toStdString();
    }
    EXPECT_GE(count, IDS_CANNOT_OPEN_HELP_FILE - IDS_CANNOT_CREATE_FILE_IN + 1) << "the walk stopped early";
}

TEST_F(BoxTextsTest, EveryBoxInTheSourcesShowsAKoreanText) {
    const CMainFrame texts;  // its text table
    const std::vector<BoxCall> calls = BoxCallsInSources();
    ASSERT_GT(calls.size(), 40u) << "the sources were not found under " << SourceRoot().toStdString();
    static const QRegularExpression textAt(QStringLiteral(R"(TextAt\((.*)\))"));
    static const QRegularExpression number(QStringLiteral(R"(\b(\d+)\b)"));
    static const QRegularExpression wizardText(QStringLiteral(R"(^Text\((k\w+)\)$)"));
    for (const BoxCall& c : calls) {
        SCOPED_TRACE(c.file.toStdString() + ":" + std::to_string(c.line) + "  " + c.argument.toStdString());
        const QString& a = c.argument;
        if (a.startsWith(QStringLiteral("QStringLiteral("))) {
            const QString literal = LiteralText(a);
            EXPECT_TRUE(HasHangul(literal) || kKeptEnglish.count(literal)) << "English text: " << literal.toStdString();
        } else if (a.contains(QStringLiteral("ShellString("))) {
            // The string table is walked above; its detail follows its sentence.
            EXPECT_TRUE(a.contains(QStringLiteral("IDS_"))) << "a string of the table by its name";
        } else if (const auto m = textAt.match(a); m.hasMatch()) {
            // Every position the expression names (also both sides of a ?:).
            int positions = 0;
            for (auto n = number.globalMatch(m.captured(1)); n.hasNext(); ++positions) {
                const int position = n.next().captured(1).toInt();
                const QString text = texts.TextAt(position);
                EXPECT_TRUE(HasHangul(text) || kKeptEnglish.count(text)) << position << ": " << text.toStdString();
            }
            EXPECT_GT(positions, 0) << "a position by number";
        } else if (a.startsWith(QStringLiteral("Text(text::")) && kViewTexts.count(a.mid(5).chopped(1))) {
            const QString text = texts.TextAt(kViewTexts.at(a.mid(5).chopped(1)));
            EXPECT_TRUE(HasHangul(text)) << text.toStdString();
        } else if (const auto w = wizardText.match(a); w.hasMatch() && c.file == QStringLiteral("CEVPropertySheet.cpp")) {
            // The wizard's own element numbers are constants of its file.
            QFile file(SourceRoot() + QStringLiteral("/shell/CEVPropertySheet.cpp"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QRegularExpression constant(w.captured(1) + QStringLiteral(R"(\s*=\s*(\d+))"));
            const auto value = constant.match(QString::fromUtf8(file.readAll()));
            ASSERT_TRUE(value.hasMatch());
            const QString text = texts.TextAt(kWizardTextStart + value.captured(1).toInt());
            EXPECT_TRUE(HasHangul(text)) << text.toStdString();
        } else {
            bool known = false;
            for (const PassedOn& p : kPassedOn)
                known = known || (c.file == QString::fromLatin1(p.file) && a == QString::fromLatin1(p.expression));
            EXPECT_TRUE(known) << "a box text that is neither a Korean literal nor a text of the tables";
        }
    }
}

}  // namespace
}  // namespace orbinal::test
