/*
 * Puts tabs counted from 1 and a Click signal on top of QTabWidget, which counts from 0. Tab and
 * TabCollection are thin handles that call back into the strip. While code rearranges tabs, the
 * counter m_quiet keeps the currentChanged handler from firing Click.
 */
#include "platform/forms/TabStrip.h"

#include <QTabBar>

namespace velt::forms {

std::string Tab::Caption() const {
    // The handle holds a position: after tab 1 is removed, a handle with index 2 names the former
    // tab 3.
    m_strip->checkTab(m_index);
    return m_strip->tabText(m_index - 1).toStdString();
}

void Tab::setCaption(const std::string& caption) {
    m_strip->checkTab(m_index);
    m_strip->setTabText(m_index - 1, QString::fromStdString(caption));
}

int TabCollection::Count() const {
    return m_strip->count();
}

Tab TabCollection::Add(const std::string& caption) {
    // Adding the first tab makes it current, which would otherwise turn into a Click.
    ++m_strip->m_quiet;
    auto* page = new QWidget(m_strip);
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int index = m_strip->addTab(page, QString::fromStdString(caption));
    --m_strip->m_quiet;
    return Tab(m_strip, index + 1);
}

void TabCollection::Remove(int index) {
    m_strip->checkTab(index);
    ++m_strip->m_quiet;
    QWidget* page = m_strip->widget(index - 1);
    m_strip->removeTab(index - 1);
    // removeTab() only detaches the page; it does not delete it.
    delete page;
    --m_strip->m_quiet;
}

void TabCollection::Clear() {
    while (Count() > 0) Remove(Count());
}

Tab TabCollection::Item(int index) const {
    m_strip->checkTab(index);
    return Tab(m_strip, index);
}

TabStrip::TabStrip(QWidget* parent) : Control<QTabWidget>(parent) {
    Tabs().Add();
    lower();
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (m_quiet == 0) runUserHandler([this] { emit Click(); });
    });
}

void TabStrip::checkTab(int index) const {
    if (index < 1 || index > count()) throw FormsError(kErrInvalidIndex, "invalid tab index " + std::to_string(index));
}

Tab TabStrip::Tabs(int index) {
    checkTab(index);
    return Tab(this, index);
}

Tab TabStrip::SelectedItem() {
    // Without tabs currentIndex() is -1, which gives a handle with index 0 whose Caption() throws.
    return Tab(this, currentIndex() + 1);
}

void TabStrip::setSelectedItem(int index) {
    checkTab(index);
    if (index == currentIndex() + 1) return;
    // Silenced because Click is emitted directly below; otherwise one change would fire it twice.
    ++m_quiet;
    setCurrentIndex(index - 1);
    --m_quiet;
    emit Click();
}

}  // namespace velt::forms
