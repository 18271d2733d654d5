#pragma once
// The application object of the main program: one view template per
// analysis index, the main frame, and the application's own commands.
// Created once in main() after the QApplication.

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class CMainFrame;
class QWidget;

namespace orbinal::views {
class ViewContext;
}

// Creates the view of an analysis inside its child window (`parent`); the
// view reaches the frame through the context.
using ViewFactory = std::function<QWidget*(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)>;

// What stands in for a document template: the view class of one analysis.
struct CMultiDocTemplate {
    int m_nIndex = 0;
    QString m_strViewClass;
    ViewFactory m_pfnCreateView;
};

// The view class of each analysis index; a class without a factory gives the
// index no template.
struct ViewClass {
    QString name;
    ViewFactory create;
};
using ViewClassTable = std::function<ViewClass(int nIndex)>;

class COrbinalApp {
public:
    static constexpr int kTemplateCount = 46;

    COrbinalApp();
    ~COrbinalApp();
    COrbinalApp(const COrbinalApp&) = delete;
    COrbinalApp& operator=(const COrbinalApp&) = delete;

    // The application object of this process, or null.
    static COrbinalApp* Current();

    // Checks for an update (UpdateCheck.h) when no agent runs, registers the
    // templates, creates and shows the main frame maximised. False when an
    // updater was started or the frame cannot be made (the program ends
    // with exit code 0).
    bool InitInstance(const ViewClassTable& views, bool show = true);

    // One template per analysis index, in index order; index 37 gets none.
    void RegisterDocTemplates(const ViewClassTable& views);

    // Shows the frame maximised. Its normal size, which a restore (the
    // title bar's button, or another program's request to show the frame)
    // gives it, lies inside the screen with room for the title bar above it.
    static void ShowFrameMaximized(QWidget& frame);
    // That normal size on a screen of the given available area: centred,
    // seven eighths of its width and height.
    static QRect NormalFrameGeometry(const QRect& available);

    std::array<std::unique_ptr<CMultiDocTemplate>, kTemplateCount> m_apDocTemplates;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};
