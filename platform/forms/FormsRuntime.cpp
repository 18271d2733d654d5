/*
 * Maps the font names, sizes and colour numbers used by forms to Qt's, and carries calls and
 * errors across threads and Qt's event dispatch. Fonts go from vbFont through familiesFor, which
 * picks a family list by name, after the one-time substitutions are in place. runOnGuiThread
 * relies on hasGui and onGuiThread to choose between refusing, calling directly and queueing. The
 * only state kept here is the once flag and constant name tables, so the font set-up may be
 * reached from several threads.
 */
#include "platform/forms/FormsRuntime.h"

#include "platform/forms/FormsError.h"
#include "platform/forms/Testing.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

#include <cmath>
#include <exception>
#include <mutex>

namespace velt::forms {

namespace {

const QString kKoreanGothic = QStringLiteral("NanumGothic");
const QString kKoreanFixed = QStringLiteral("NanumGothicCoding");

// Families the forms name, by their Korean and Latin names.
bool isFixedKoreanName(const QString& name) {
    // Built on the first call and kept; C++ makes the initialisation of a local static
    // thread-safe.
    static const QStringList names = {
        QStringLiteral("굴림체"), QStringLiteral("GulimChe"),  QStringLiteral("돋움체"), QStringLiteral("DotumChe"),
        QStringLiteral("바탕체"), QStringLiteral("BatangChe"), QStringLiteral("궁서체"), QStringLiteral("GungsuhChe")};
    return names.contains(name, Qt::CaseInsensitive);
}

bool isKoreanName(const QString& name) {
    static const QStringList names = {
        QStringLiteral("굴림"),          QStringLiteral("Gulim"),         QStringLiteral("돋움"),
        QStringLiteral("Dotum"),         QStringLiteral("바탕"),          QStringLiteral("Batang"),
        QStringLiteral("궁서"),          QStringLiteral("Gungsuh"),       QStringLiteral("맑은 고딕"),
        QStringLiteral("Malgun Gothic"), QStringLiteral("MS Sans Serif"), QStringLiteral("MS Shell Dlg")};
    return names.contains(name, Qt::CaseInsensitive);
}

// The order is the order of preference: "Arial" gives Arial, then NanumGothic for the glyphs Arial
// lacks, such as Hangul. An empty name counts as a Korean one.
QStringList familiesFor(const QString& name) {
    if (isFixedKoreanName(name)) return {kKoreanFixed, kKoreanGothic};
    if (isKoreanName(name) || name.isEmpty()) return {kKoreanGothic};
    return {name, kKoreanGothic};
}

std::once_flag g_initOnce;

}  // namespace

void initialiseFormsRuntime() {
    // A second thread arriving during the set-up waits here until it is complete, so no caller
    // goes on with half the substitutions.
    std::call_once(g_initOnce, [] {
        // QFont("굴림체") written anywhere then finds the Nanum faces too.
        for (const char* name : {"굴림체", "GulimChe", "돋움체", "DotumChe", "바탕체", "BatangChe"})
            QFont::insertSubstitutions(QString::fromUtf8(name), {kKoreanFixed, kKoreanGothic});
        for (const char* name : {"굴림", "Gulim", "돋움", "Dotum", "바탕", "Batang", "맑은 고딕", "Malgun Gothic",
                                 "MS Sans Serif", "MS Shell Dlg"})
            QFont::insertSubstitution(QString::fromUtf8(name), kKoreanGothic);
    });
}

QFont vbFont(const std::string& name, double points, bool bold) {
    initialiseFormsRuntime();
    QFont font;
    font.setFamilies(familiesFor(QString::fromUtf8(name)));
    // A pixel size keeps text independent of the screen's dpi. 9 points give 9 * 96 / 72 = 12
    // pixels, 10 points give 13.33, rounded to 13. Qt rejects sizes of 0 or less, hence the
    // minimum of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

QFont defaultFormFont() {
    return vbFont("굴림", 9);
}

int lettersLineHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    // The sample joins Hangul, an accented capital, descenders and a full-height bar, so its box
    // spans the tallest and deepest letters.
    return std::max(metrics.lineSpacing(), metrics.boundingRect(QStringLiteral("한글Ágjy|")).height());
}

bool hasGui() {
    // The cast fails for a plain QCoreApplication or QGuiApplication, neither of which can carry
    // widgets.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool onGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runOnGuiThread(const std::function<void()>& work) {
    if (!hasGui()) throw FormsError(kErrNoUserInterface, "no user interface (no QApplication)");
    // A blocking queued call to the caller's own thread would deadlock, so work runs directly here
    // and its exceptions pass straight through.
    if (onGuiThread()) {
        work();
        return;
    }
    // Filled on the GUI thread and read here only after the blocking call has returned. That wait
    // also keeps the captured references to work and failure valid.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
}

void DoEvents() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QColor colorFromOle(long color) {
    // Where long has 64 bits, a negative colour is sign-extended; the mask brings it back to its
    // 32 bits.
    const unsigned long value = static_cast<unsigned long>(color) & 0xFFFFFFFFUL;
    if (value & 0x80000000UL) {
        const QPalette palette = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
        // The low byte is the scheme index: 0x8000000F gives 15, the button face. An index without
        // a case gets the window colour.
        switch (value & 0xFF) {
            case 5:
                return palette.color(QPalette::Base);  // window background
            case 8:
                return palette.color(QPalette::Text);  // window text
            case 15:
                return palette.color(QPalette::Button);  // button face
            case 18:
                return palette.color(QPalette::ButtonText);  // button text
            case 13:
                return palette.color(QPalette::Highlight);
            case 14:
                return palette.color(QPalette::HighlightedText);
            default:
                return palette.color(QPalette::Window);
        }
    }
    // Red is in the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

void reportHandlerError(const std::string& what) {
    testing::detail::recordHandlerError(what);
    qCritical("error in a form's event handler: %s", what.c_str());
}

}  // namespace velt::forms
