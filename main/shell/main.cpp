// The main analysis program.
#include "main/shell/COrbinalApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/SingleInstance.h"
#include "main/views/ViewClasses.h"
#include "platform/base/WorkingFolder.h"
#include "platform/forms/App.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/QtTranslation.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/html/Engine.h"
#include "shared/Velt2MgrInterfaces.h"

#include <QApplication>

#include <exception>
#include <memory>

int main(int argc, char** argv) {
    // The report pages' browser engine is readied before the application exists.
    velt::html::prepareEngine();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbinal"));
    velt::forms::loadQtKoreanTranslation();
    velt::forms::initialiseFormsRuntime();
    // Boxes of the data manager's windows that give no caption of their own
    // are titled as the main window.
    velt::forms::App.setTitle(orbinal::kAppTitle.toStdString());

    // A main program runs on this working folder already: the user is given
    // its window, or told where it runs (SingleInstance.h). Nothing of this
    // start is left unless the user takes over the lock another machine left.
    std::unique_ptr<orbinal::InstanceLock> instance;
    QString workDir;
    try {
        workDir = QString::fromStdString(velt::workingFolder().string());
        instance = std::make_unique<orbinal::InstanceLock>(workDir);
    } catch (const std::exception&) {
        // No working folder: the frame's start says so and ends.
    }
    if (instance && instance->heldByAnother() && !orbinal::GoOnWithThisStart(*instance, workDir)) return 0;
    Velt2Mgr_Register();

    COrbinalApp app;
    // A file named on the command line opens nothing.
    if (!app.InitInstance(&orbinal::views::ViewClassOfIndex)) return 0;
    // A request to end the program (the session ends, or kill) closes the main
    // window as its close box would: dialogs ask about their unsaved edits
    // (kept in the working folder first), the agent is told and the chart
    // folder deleted.
    CMainFrame* frame = app.m_pMainWnd.get();
    velt::forms::closeOnTerminationSignals(frame, [frame] { frame->OnTerminationSignal(); });
    // Once the frame has ended, nothing that opens afterwards waits for an
    // answer: a chart's condition dialog that a preparation was about to
    // show when the end came, a box, a file dialog would each hold the end
    // for good, with no window left to answer them from.
    QObject::connect(frame, &CMainFrame::ended, [] { velt::forms::refuseBoxesFromNow(); });
    const int exitCode = QApplication::exec();
    Velt2Mgr_Shutdown();
    return exitCode;
}
