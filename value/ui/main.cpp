// The value evaluation program.
#include "platform/forms/FormsError.h"
#include "platform/forms/QtTranslation.h"
#include "platform/forms/TerminationSignals.h"
#include "shared/Velt2MgrInterfaces.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VeltValue"));
    velt::forms::loadQtKoreanTranslation();
    velt::value::initialiseValueProgram();
    // The data manager in this process: the program's build of the record
    // editor is its editor.
    Velt2Mgr_Register();

    int exitCode = 0;
    {
        velt::value::frmValueEvaluation window;
        try {
            window.Show();
        } catch (const velt::forms::FormsError&) {
            // The window ended its own start (no database); it said why.
            return 1;
        }
        // Ended from outside (the session ends, kill), the program keeps the
        // evaluation input not saved in the working folder and closes its
        // windows as their close boxes would, the evaluation window last:
        // each asks about what it holds, and the program stays while its
        // user stays.
        velt::forms::closeOnTerminationSignals(&window,
                                               [&window] { velt::value::EndValueProgramFromOutside(&window); });
        // The program runs while any of its windows is open: the record
        // editor too, after the evaluation window was closed.
        exitCode = QApplication::exec();
    }
    // Every question was answered: what an end from outside kept goes.
    velt::value::EndValueProgramOrdinarily();
    Velt2Mgr_Shutdown();
    velt::value::CloseValueDatabase();
    return exitCode;
}
