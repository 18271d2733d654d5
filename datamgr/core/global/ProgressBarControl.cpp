/*
 * Keeps the state of a progress bar in two layers and mirrors it to a widget on the GUI thread.
 * The class fields hold what callers set, and the m_ctl fields hold what the control shows after
 * packing and clamping. Create builds the widget, or only a handle when there is no GUI, and then
 * sets the range. The setters for value, range and style need an existing control and return an
 * error without one, while text and colours are kept either way. The apply functions push the
 * m_ctl state, the orientation and the colours to the widget.
 */
#include "datamgr/core/global/ProgressBarControl.h"

#include "datamgr/core/global/WindowHandles.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/ProgressBar.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>

namespace velt::mgr {

namespace {

constexpr const char* kNoControlTail = " : ProgressBar 개체가 존재하지 않음";

bool withGui() {
    return velt::forms::hasGui();
}

// Runs widget work on the GUI thread (there is none without a QApplication).
void onGui(const std::function<void()>& work) {
    // The work passed in often captures locals of the caller by reference, so this call has to
    // wait until the work has run. Without a GUI the work is skipped and only the numbers change.
    if (withGui()) velt::forms::runOnGuiThread(work);
}

// OLE colour to the 0x00BBGGRR value the class keeps; 0 when it names no
// colour.
std::int32_t translateColor(std::int32_t color) {
    const std::uint32_t c = static_cast<std::uint32_t>(color);
    // A zero top byte marks a plain colour, returned as it is: 0x000000FF is pure red, since red
    // sits in the lowest byte. A top byte of 0x80 with an index up to 30 names a system colour,
    // which only a running GUI can look up. Other values, such as 0x02000000, end as 0.
    if ((c & 0xFF000000u) == 0) return color;
    if ((c & 0xFF000000u) == 0x80000000u && (c & 0x00FFFFFFu) <= 30 && withGui()) {
        QColor q;
        onGui([&] { q = velt::forms::colorFromOle(static_cast<long>(c)); });
        if (q.isValid()) return static_cast<std::int32_t>(q.red() | (q.green() << 8) | (q.blue() << 16));
    }
    return 0;
}

QColor qColorOf(std::int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The range message packs min into the low word and max into the high word
// of a 32-bit value; a max that does not fit 16 bits overflows there.
bool packRange(std::int32_t min, std::int32_t max, std::int32_t& low, std::int32_t& high) {
    // The product is taken in 64 bits so that the overflow can be seen. A max of 32767 gives
    // 2147418112, which fits, while 32768 gives 2147483648, one past the largest 32-bit value.
    // Both results are read back as unsigned words, so a min of -1 becomes 65535.
    const std::int64_t packedHigh = static_cast<std::int64_t>(max) * 0x10000;
    if (packedHigh < INT32_MIN || packedHigh > INT32_MAX) return false;
    low = min & 0xFFFF;
    high = max & 0xFFFF;
    return true;
}

}  // namespace

ProgressBarControl::ProgressBarControl() = default;

ProgressBarControl::~ProgressBarControl() {
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        Destroy();
    } catch (...) {
        // The GUI may be gone already at the end of the process.
    }
}

BarStatus ProgressBarControl::noControl(const std::string& what) {
    return {kPbrErrNoControl, what + kNoControlTail};
}

bool ProgressBarControl::controlExists() const {
    if (m_handle == 0) return false;
    if (m_headless) return true;
    // The QPointer turns null when Qt deletes the bar together with its parent window. The control
    // then counts as gone although m_handle is still set.
    return !m_bar.isNull();
}

void ProgressBarControl::Destroy() {
    if (m_handle == 0) return;
    QPointer<QWidget> host = m_host;
    QPointer<velt::forms::ProgressBar> bar = m_bar;
    onGui([&] {
        // The host owns the bar as its child, so deleting the host removes both. A bar inside a
        // foreign window is deleted alone, and if that window has already taken it along, both
        // pointers are null and nothing is deleted.
        if (host)
            delete host.data();
        else if (bar)
            delete bar.data();
    });
    m_host = nullptr;
    m_bar = nullptr;
    m_handle = 0;
    m_headless = false;
}

void ProgressBarControl::applyRange() {
    // std::clamp is undefined when the upper bound lies below the lower one, so the upper bound is
    // raised to the minimum. With min 500 and max 300 the range becomes 500 to 500 and the
    // position is held at 500.
    m_ctlPos = std::clamp(m_ctlPos, m_ctlMin, std::max(m_ctlMin, m_ctlMax));
    QPointer<velt::forms::ProgressBar> bar = m_bar;
    const int lo = m_ctlMin;
    const int hi = std::max(m_ctlMin, m_ctlMax);
    const int pos = m_ctlPos;
    onGui([&] {
        if (bar) {
            bar->setRange(lo, hi);
            bar->setValue(pos);
        }
    });
}

void ProgressBarControl::applyPosition() {
    m_ctlPos = std::clamp(m_ctlPos, m_ctlMin, std::max(m_ctlMin, m_ctlMax));
    QPointer<velt::forms::ProgressBar> bar = m_bar;
    const int pos = m_ctlPos;
    onGui([&] {
        if (bar) bar->setValue(pos);
    });
}

void ProgressBarControl::applyStyle() {
    QPointer<velt::forms::ProgressBar> bar = m_bar;
    const bool vertical = m_vertical != 0;
    onGui([&] {
        if (bar) {
            bar->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
            bar->update();
        }
    });
}

void ProgressBarControl::applyColors() {
    QPointer<velt::forms::ProgressBar> bar = m_bar;
    const QColor back = qColorOf(m_backColor);
    const QColor fore = qColorOf(m_foreColor);
    onGui([&] {
        if (bar) {
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Base, back);
            palette.setColor(QPalette::Window, back);
            palette.setColor(QPalette::Highlight, fore);
            bar->setPalette(palette);
            bar->update();
        }
    });
}

void ProgressBarControl::applyVisible() {
    QPointer<velt::forms::ProgressBar> bar = m_bar;
    QPointer<QWidget> host = m_host;
    const bool shown = m_ctlShown;
    onGui([&] {
        // With a host the whole small window is shown or hidden, since hiding only the bar would
        // leave an empty frame on the screen.
        QWidget* w = host ? host.data() : static_cast<QWidget*>(bar.data());
        if (w) w->setVisible(shown);
    });
}

BarStatus ProgressBarControl::Create(std::int32_t hParent, std::int32_t nLeft, std::int32_t nTop, std::int32_t nWidth,
                                     std::int32_t nHeight, std::int32_t nMin, std::int32_t nMax, std::int16_t bSmooth,
                                     std::int16_t bVertical) {
    // The second test catches a bar that died with its parent: controlExists() is false then, but
    // the old handle still has to be cleared.
    if (controlExists() || m_handle != 0) Destroy();

    bool created = false;
    if (withGui()) {
        QPointer<velt::forms::ProgressBar> bar;
        QPointer<QWidget> host;
        velt::forms::runOnGuiThread([&] {
            QWidget* parent = nullptr;
            if (hParent != 0) {
                parent = widgetOfHandle(hParent);
                // Returning here leaves bar null, which becomes kPbrErrCreate below. A dead parent
                // handle therefore does not fall back to a window of its own.
                if (!parent) return;
            }
            if (!parent) {
                // No window to draw in: the bar gets a small window of its own.
                auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                        Qt::WindowDoesNotAcceptFocus);
                window->setAttribute(Qt::WA_ShowWithoutActivating);
                window->setGeometry(nLeft, nTop, std::max(nWidth, 1), std::max(nHeight, 1));
                auto* b = new velt::forms::ProgressBar(window);
                b->setGeometry(0, 0, std::max(nWidth, 1), std::max(nHeight, 1));
                b->setTextVisible(false);
                window->show();
                host = window;
                bar = b;
            } else {
                auto* b = new velt::forms::ProgressBar(parent);
                b->setTextVisible(false);
                b->setGeometry(nLeft, nTop, nWidth, nHeight);
                b->raise();
                b->show();
                bar = b;
            }
        });
        if (bar) {
            m_bar = bar;
            m_host = host;
            m_handle = windowHandleOf(bar.data());
            created = true;
        }
    } else if (hParent == 0 || widgetOfHandle(hParent)) {
        m_headless = true;
        m_handle = allocateWindowHandle();
        created = true;
    }
    if (!created) return {kPbrErrCreate, "ProgressBar 개체를 생성할 수 없습니다."};

    // A new control starts from these defaults, whatever an earlier one showed. They stay in force
    // if the requested range overflows below.
    m_ctlPos = 0;
    m_ctlMin = 0;
    m_ctlMax = 100;
    m_ctlStep = 10;
    m_ctlShown = true;
    applyStyle();

    m_max = nMax;
    m_min = nMin;
    m_smooth = bSmooth;
    m_vertical = bVertical;
    applyStyle();
    std::int32_t low = 0;
    std::int32_t high = 0;
    // The control exists already at this point, so an overflow returns an error but leaves a bar
    // with the range 0 to 100, while get_Min and get_Max give the requested numbers.
    if (!packRange(nMin, nMax, low, high)) return {kErrOverflow, "Overflow"};
    m_ctlMin = low;
    m_ctlMax = high;
    applyRange();
    m_ctlStep = 0;
    return {};
}

void ProgressBarControl::put_Text(const std::string& text) {
    m_text = text;
    QPointer<velt::forms::ProgressBar> bar = m_bar;
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    onGui([&] {
        if (!bar) return;
        // The text replaces the percentage Qt would draw.
        bar->setFormat(shown);
        bar->setTextVisible(!shown.isEmpty());
        bar->setAlignment(Qt::AlignCenter);
        bar->update();
    });
}

BarStatus ProgressBarControl::put_Value(std::int32_t value) {
    if (!controlExists()) return noControl("Let Value");
    // The value is kept as given and only the position is clamped. With a range of 0 to 1000, a
    // value of 1500 reads back as 1500 while the bar stands at 1000.
    m_value = value;
    m_ctlPos = value;
    applyPosition();
    return {};
}

BarStatus ProgressBarControl::Add(std::int32_t nIncrement, std::int16_t bNoRecount) {
    if (!controlExists()) return noControl("Add(" + std::to_string(nIncrement) + ")");
    // The two modes differ once the step passes the end. From 950 in a range of 0 to 1000, adding
    // 100 gives 1050: with a nonzero flag applyPosition holds the bar at 1000, with 0 the bar
    // starts over at 0 and the step is remembered. The value becomes 1050 in both cases if it was
    // 950.
    if (bNoRecount != 0) {
        m_ctlPos = m_ctlPos + nIncrement;
    } else {
        m_ctlStep = nIncrement;
        m_ctlPos = m_ctlPos + m_ctlStep;
        if (m_ctlPos > m_ctlMax) m_ctlPos = m_ctlMin;
    }
    applyPosition();
    m_value = m_value + nIncrement;
    return {};
}

BarStatus ProgressBarControl::get_hWnd(std::int32_t& handle) {
    if (!controlExists()) {
        handle = 0;
        return noControl("Get Value");
    }
    handle = m_handle;
    return {};
}

BarStatus ProgressBarControl::put_Max(std::int32_t value) {
    if (!controlExists()) return noControl("Let Max");
    m_max = value;
    std::int32_t low = 0;
    std::int32_t high = 0;
    // The field has been stored by now, so after an overflow get_Max returns the new number while
    // the control keeps its former range. put_Min works in the same way.
    if (!packRange(m_min, value, low, high)) return {kErrOverflow, "Overflow"};
    m_ctlMin = low;
    m_ctlMax = high;
    applyRange();
    return {};
}

BarStatus ProgressBarControl::put_Min(std::int32_t value) {
    if (!controlExists()) return noControl("Let Min");
    m_min = value;
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (!packRange(value, m_max, low, high)) return {kErrOverflow, "Overflow"};
    m_ctlMin = low;
    m_ctlMax = high;
    applyRange();
    return {};
}

BarStatus ProgressBarControl::put_Smooth(std::int16_t value) {
    if (!controlExists()) return noControl("Let Smooth");
    m_smooth = value;
    applyStyle();
    return {};
}

BarStatus ProgressBarControl::put_Vertical(std::int16_t value) {
    if (!controlExists()) return noControl("Let Vertical");
    m_vertical = value;
    applyStyle();
    return {};
}

void ProgressBarControl::put_BackColor(std::int32_t value) {
    m_backColor = translateColor(value);
    applyColors();
}

void ProgressBarControl::put_ForeColor(std::int32_t value) {
    m_foreColor = translateColor(value);
    applyColors();
}

void ProgressBarControl::put_Visible(std::int32_t value) {
    if (!controlExists()) return;
    m_visible = value != 0 ? -1 : 0;
    m_ctlShown = value == -1;
    applyVisible();
}

ProgressBarControl::ControlState ProgressBarControl::controlState() const {
    // Without a control the defaults of the struct are returned, so exists is false and the
    // position is 0.
    ControlState s;
    s.exists = controlExists();
    if (s.exists) {
        s.position = m_ctlPos;
        s.rangeMin = m_ctlMin;
        s.rangeMax = m_ctlMax;
        s.step = m_ctlStep;
        s.shown = m_ctlShown;
    }
    return s;
}

QWidget* ProgressBarControl::barWidget() const {
    return m_bar.data();
}

}  // namespace velt::mgr
