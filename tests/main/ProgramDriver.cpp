// Loaded into the real main program (LD_PRELOAD) by the tests that run it
// as a process, to do what its user does with the mouse and the keyboard,
// and to tell what the program showed. Set VELT_TEST_DRIVER to a folder the
// program's user may write:
// - every message box, the moment it is shown, is appended to
//   "<program>.log" there ("box " and its text, line feeds as "\n"), and
//   then answered with its default button, as a user who read it would;
//   where the file "<program>.press" is there, the next box that has a
//   button of the caption it holds ("예(&Y)") is answered with that button
//   instead, and the file goes;
// - "<program>.started" is made there once the program's application runs;
// - where the file "<program>.signal" is there, holding a class name and a
//   number of milliseconds ("velt::forms::Form 300"), the first window of
//   that class (or one inheriting it) to show brings a SIGTERM to the
//   program that many milliseconds after it shows, as a logout sends it
//   then; "<program>.signalled" then holds the class of that window, and the
//   file goes;
// - the main program takes one command at a time from the file "command"
//   there (the test writes it under another name and renames it), once its
//   main window shows, and answers in "answer" (likewise renamed):
//     ready                 "ready <analysis windows open>"
//     rename<TAB>old<TAB>new the subject whose item begins "old" chosen in
//                           the subject tree,
//                           주제(J) → 주제변경(&R), its name typed "new" and
//                           확인 pressed; "done" once the dialog is gone
//     exit                  파일(F) → 종료(X); answers "exiting"
// The main program keeps the library in LD_PRELOAD, so that the search
// agent it starts loads it too; any other program takes it out at once, so
// that the browser engine's helper processes do not load it.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::string ProgramName() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
}

class Driver : public QObject {
public:
    explicit Driver(std::filesystem::path folder)
        : QObject(QCoreApplication::instance()), m_folder(std::move(folder)), m_program(ProgramName()) {
        std::ofstream(m_folder / (m_program + ".started")).put('1');
        QCoreApplication::instance()->installEventFilter(this);
        if (m_program != "Orbinal") return;
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Tick(); });
        timer->start(100);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        if (watched->isWidgetType()) SignalAtShow(*watched);
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            std::string text = box->text().toStdString();
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                text.replace(at, 1, "\\n");
            std::ofstream(m_folder / (m_program + ".log"), std::ios::app) << "box " << text << '\n';
            const QPointer<QMessageBox> shown(box);
            QTimer::singleShot(50, this, [this, shown] {
                if (!shown) return;
                if (QAbstractButton* button = PressedInstead(*shown)) {
                    button->click();
                    return;
                }
                if (QAbstractButton* button = shown->defaultButton()) {
                    button->click();
                    return;
                }
                shown->done(0);
            });
        } else if (watched->objectName() == QStringLiteral("dialog133") && !m_newName.isEmpty()) {
            // The subject's dialog: the new name typed, then 확인.
            auto* dialog = static_cast<QWidget*>(watched);
            const QString name = m_newName;
            m_newName.clear();
            QTimer::singleShot(50, this, [dialog = QPointer<QWidget>(dialog), name] {
                if (!dialog) return;
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edit1025"))) edit->setText(name);
                if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("button1"))) ok->click();
            });
        }
        return false;
    }

private:
    // The end from outside at the moment "<program>.signal" names.
    void SignalAtShow(const QObject& shown) {
        const std::filesystem::path file = m_folder / (m_program + ".signal");
        std::ifstream in(file);
        if (!in) return;
        std::string className;
        int delay = 0;
        in >> className >> delay;
        if (className.empty() || !shown.inherits(className.c_str())) return;
        in.close();
        std::filesystem::remove(file);
        std::ofstream(m_folder / (m_program + ".signalled")) << shown.metaObject()->className() << '\n';
        if (delay == 0)
            ::kill(::getpid(), SIGTERM);
        else
            QTimer::singleShot(delay, [] { ::kill(::getpid(), SIGTERM); });
    }

    // The button the test asked for in "<program>.press", where the box has it.
    QAbstractButton* PressedInstead(QMessageBox& box) {
        const std::filesystem::path file = m_folder / (m_program + ".press");
        std::ifstream in(file);
        if (!in) return nullptr;
        std::string caption;
        std::getline(in, caption);
        for (QAbstractButton* button : box.buttons()) {
            if (button->text().toStdString() != caption) continue;
            in.close();
            std::filesystem::remove(file);
            return button;
        }
        return nullptr;
    }

    QMainWindow* MainWindow() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) return window;
        return nullptr;
    }

    QAction* MenuAction(QMainWindow& window, const QString& text) const {
        for (QAction* action : window.findChildren<QAction*>())
            if (action->text() == text) return action;
        return nullptr;
    }

    void Answer(const std::string& text) {
        const std::filesystem::path temp = m_folder / "answer.new";
        std::ofstream(temp) << text << '\n';
        std::filesystem::rename(temp, m_folder / "answer");
    }

    void Tick() {
        QMainWindow* window = MainWindow();
        if (!window) return;
        const std::filesystem::path file = m_folder / "command";
        std::ifstream in(file);
        if (!in) return;
        const std::string command((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::filesystem::remove(file);
        if (command.rfind("ready", 0) == 0) {
            const QMdiArea* area = window->findChild<QMdiArea*>();
            Answer("ready " + std::to_string(area ? area->subWindowList().size() : 0));
        } else if (command.rfind("exit", 0) == 0) {
            Answer("exiting");
            if (QAction* exit = MenuAction(*window, QStringLiteral("종료(&X)")))
                QMetaObject::invokeMethod(
                    exit, [exit] { exit->trigger(); }, Qt::QueuedConnection);
        } else if (command.rfind("rename\t", 0) == 0) {
            const std::size_t tab = command.find('\t', 7);
            const QString old = QString::fromStdString(command.substr(7, tab - 7));
            std::string name = command.substr(tab + 1);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            QTreeWidgetItem* item = nullptr;
            QTreeWidget* tree = nullptr;
            for (QTreeWidget* candidate : window->findChildren<QTreeWidget*>()) {
                const QList<QTreeWidgetItem*> found =
                    candidate->findItems(old, Qt::MatchStartsWith | Qt::MatchRecursive);
                if (found.isEmpty()) continue;
                tree = candidate;
                item = found.front();
                break;
            }
            QAction* change = MenuAction(*window, QStringLiteral("주제변경(&R)"));
            if (!item || !change) {
                Answer(item ? "no command" : "no subject");
                return;
            }
            tree->setCurrentItem(item);
            m_newName = QString::fromStdString(name);
            // The command runs its dialog's own loop: it is started from the
            // loop, and this timer goes on ticking inside it. It has done all
            // it does (the write, the box after it) when it returns.
            QMetaObject::invokeMethod(
                change,
                [this, change] {
                    change->trigger();
                    Answer("done");
                },
                Qt::QueuedConnection);
        } else {
            Answer("unknown");
        }
    }

    std::filesystem::path m_folder;
    std::string m_program;
    QString m_newName;
};

void StartDriver() {
    const char* folder = std::getenv("VELT_TEST_DRIVER");
    if (!folder || !*folder || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    new Driver(folder);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

__attribute__((constructor)) static void KeepPreloadForTheAgentOnly() {
    if (ProgramName() != "Orbinal") ::unsetenv("LD_PRELOAD");
}
