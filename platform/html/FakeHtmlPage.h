#pragma once
#include "platform/html/HtmlPage.h"

#include <QVariant>

#include <optional>
#include <vector>

namespace velt::html {

// An HtmlPage without a browser, for tests of the code that drives a page:
// it records what it is asked to do, and the test plays the browser's part
// with the simulate... calls. Scripts answer at once (the engine answers
// later, from the event loop) with what `scriptAnswer` gives, else null.
class FakeHtmlPage final : public HtmlPage {
public:
    using HtmlPage::HtmlPage;

    std::vector<QUrl> navigated;
    struct ShownPage {
        QByteArray utf8Html;
        QUrl address;
    };
    std::vector<ShownPage> shown;
    std::vector<QString> scripts;
    std::function<QVariant(const QString& script)> scriptAnswer;

    void navigate(const QUrl& url) override { navigated.push_back(url); }
    void showPage(const QByteArray& utf8Html, const QUrl& address) override { shown.push_back({utf8Html, address}); }
    void runScript(const QString& script, ScriptResult done = {}) override {
        scripts.push_back(script);
        if (done) done(scriptAnswer ? scriptAnswer(script) : QVariant());
    }
    QUrl url() const override { return m_url; }
    QString title() const override { return m_title; }

    void simulateNavigation(const QUrl& url, std::optional<QByteArray> postData = std::nullopt, bool mainFrame = true) {
        emit beforeNavigate(Navigation{url, mainFrame, std::move(postData)});
    }
    void simulateTitle(const QString& title) {
        m_title = title;
        emit titleChanged(title);
    }
    void simulateLoad(const QUrl& url, bool ok = true, const QString& errorText = {}) {
        if (ok) m_url = url;
        emit loadFinished(LoadResult{url, ok, ok ? QString() : errorText});
    }

private:
    QUrl m_url;
    QString m_title;
};

}  // namespace velt::html
