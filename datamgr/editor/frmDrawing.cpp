/*
 * Shows one picture file in a window with a close button below it. The opener must set
 * lngSubjectId and strSelFileName before showing the form, because Form_Load reads both. Loading
 * sizes the window, loads the picture and then lays out the controls through Form_Resize; a
 * failure on the way unloads the form instead.
 */
#include "datamgr/editor/frmDrawing.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "platform/db/FileIdentity.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Screen.h"

#include <algorithm>
#include <stdexcept>

namespace velt::mgr::editor {

namespace {

constexpr int kDesignWidth = 5955;
constexpr int kDesignHeight = 4545;
constexpr int kOpenWidth = 8000;
constexpr int kOpenHeight = 6000;

}  // namespace

frmDrawing::frmDrawing() {
    setFont(velt::forms::vbFont("굴림체", 9));
    setWidth(kDesignWidth);
    setHeight(kDesignHeight);
    Image1 = new velt::forms::Image(this);
    Image1->setStretch(true);
    // Gives 5835 by 3600, which leaves a gap of 100 above the button at 3700; Form_Resize keeps
    // the same gap.
    Image1->Move(0, 0, kDesignWidth - 120, kDesignHeight - 375 - 570);
    cmdClose = new velt::forms::CommandButton(this);
    cmdClose->Move(2000, 3700, 1575, 375);
    QObject::connect(cmdClose, &velt::forms::CommandButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { cmdClose_Click(); }); });
}

void frmDrawing::Form_Load() {
    try {
        EnsureDatabase();
        strSubjectName = GetSubjectName(lngSubjectId);
        // Holds Form_Resize back while the window is moved and the picture is not yet there. It
        // has to be cleared before the call below, which would otherwise return without placing
        // anything.
        m_loading = true;
        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        Move((velt::forms::Screen.Width() - kOpenWidth) / 2, (velt::forms::Screen.Height() - kOpenHeight) / 2,
             kOpenWidth, kOpenHeight);
        cmdClose->setCaption(LoadResString(1251));
        // A database file is no picture, and reading it here would drop the
        // locks SQLite holds on it for this program.
        if (velt::db::isDatabaseOrSideFile(strSelFileName)) throw std::runtime_error("a database file");
        Image1->setPicture(velt::forms::LoadPicture(strSelFileName));
        if (Image1->Picture().isNull()) throw std::runtime_error("no picture");
        m_loading = false;
        Form_Resize();
    } catch (const std::exception&) {
        // No usable picture: the viewer closes itself, and the opener's
        // show fails.
        m_loading = false;
        Unload();
    }
}

void frmDrawing::Form_Resize() {
    if (m_loading) return;
    // At the opening size of 8000 by 6000 and a button height of 375, the image becomes 7880 by
    // 5055 and the button goes to 3940, 5155. The lower bound of 0 keeps a very small window from
    // giving negative sizes.
    const int width = std::max(0, Width() - 120);
    const int height = std::max(0, Height() - cmdClose->Height() - 270 - 300);
    Image1->Move(0, 0, width, height);
    cmdClose->Move((Image1->Width() + Image1->Left()) / 2, Image1->Height() + 100);
}

void frmDrawing::cmdClose_Click() {
    Unload();
}

}  // namespace velt::mgr::editor
