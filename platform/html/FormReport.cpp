#include "platform/html/FormReport.h"

#include "platform/html/FormBody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <vector>

namespace velt::html {
namespace {

// Runs in its own world at document creation. The engine builds the entry
// list of a POST submission twice: first for the request, with the submit
// button that was pressed, then again, without the button, for the
// "navigate" event of the frame it navigates. Both raise "formdata"; the
// script keeps the lists built since the last navigation and, when the
// navigation of a POST submission is announced, reports the list built just
// before the event's own. The lists are read only then, after the page's own
// "formdata" handlers have added to them. The announcement is what makes a
// list a submission: a page that only builds FormData, or cancels its
// submission, reports nothing. Submissions by the user, by requestSubmit()
// and by a page's form.submit() all pass the same way.
//
// A form aimed at another window or frame is announced there, not here, so
// its list is reported as it is built, once the page's own "formdata"
// handlers have run; the engine side pairs the latest such report with the
// navigation that follows.
//
// The page's elements can shadow form and document properties by name
// ("<input name=action>"), so they are read through the prototypes.
constexpr char16_t kScript[] =
    uR"JS((function () {
  'use strict';
  var token = '@TOKEN@';
  var getAttribute = Element.prototype.getAttribute;
  var hasAttribute = Element.prototype.hasAttribute;
  var querySelector = Document.prototype.querySelector;
  var addEventListener = EventTarget.prototype.addEventListener;
  var removeEventListener = EventTarget.prototype.removeEventListener;
  function formProperty(form, name) {
    return Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, name).get.call(form);
  }
  function listOf(formData) {
    var list = [];
    formData.forEach(function (value, name) {
      list.push([name, typeof value === 'string' ? value : value.name]);
    });
    return list;
  }
  function same(a, b) {
    return JSON.stringify(a) === JSON.stringify(b);
  }
  function report(url, form, entries) {
    var charsets = [];
    if (form) charsets = formProperty(form, 'acceptCharset').split(/[\s,]+/).filter(Boolean);
    console.log(token + JSON.stringify({
      url: url,
      acceptCharsets: charsets,
      charset: document.characterSet,
      entries: entries
    }));
  }
  // The button's formmethod, formaction and formtarget win over the form's.
  function methodOf(form, submitter) {
    if (submitter && hasAttribute.call(submitter, 'formmethod')) return submitter.formMethod;
    return formProperty(form, 'method');
  }
  function actionOf(form, submitter) {
    if (submitter && hasAttribute.call(submitter, 'formaction')) return submitter.formAction;
    return formProperty(form, 'action');
  }
  function aimedElsewhere(form, submitter) {
    var target = submitter && hasAttribute.call(submitter, 'formtarget') ? getAttribute.call(submitter, 'formtarget')
                                                                         : getAttribute.call(form, 'target');
    if (!target) {
      var base = querySelector.call(document, 'base[target]');
      target = base ? getAttribute.call(base, 'target') : '';
    }
    target = (target || '').trim();
    var keyword = target.toLowerCase();
    if (target === '' || keyword === '_self') return false;
    if (keyword === '_parent') return window.parent !== window;
    if (keyword === '_top') return window.top !== window;
    return target !== window.name;
  }

  var submitting = null;
  window.addEventListener('submit', function (event) {
    submitting = { form: event.target, submitter: event.submitter };
    setTimeout(function () { submitting = null; }, 0);
  }, true);

  var built = [];
  window.addEventListener('formdata', function (event) {
    var form = event.target;
    built.push({ form: form, formData: event.formData });
    if (built.length > 16) built.shift();
    var submitter = submitting && submitting.form === form ? submitting.submitter : null;
    if (methodOf(form, submitter) !== 'post' || !aimedElsewhere(form, submitter)) return;
    // Read the list when the event reaches the form, after the page's own
    // handlers there (added last, this one runs last).
    var action = actionOf(form, submitter);
    var atForm = function (later) {
      removeEventListener.call(form, 'formdata', atForm, false);
      if (later === event) report(action, form, listOf(later.formData));
    };
    addEventListener.call(form, 'formdata', atForm, false);
  }, true);

  if (!window.navigation) return;
  window.navigation.addEventListener('navigate', function (event) {
    var lists = built;
    built = [];
    if (!event.formData) return;
    var posted = listOf(event.formData);
    var entries = posted;
    var form = null;
    var n = lists.length;
    if (n > 0 && same(listOf(lists[n - 1].formData), posted)) {
      form = lists[n - 1].form;
      if (n > 1 && lists[n - 2].form === form) entries = listOf(lists[n - 2].formData);
    }
    report(event.destination.url, form, entries);
  });
})();
)JS";

}  // namespace

QString newReportToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token = QStringLiteral("velt-form-");
    for (quint32 word : words) token += QString::number(word, 16).rightJustified(8, u'0');
    token += u':';
    return token;
}

QString formReportScript(const QString& token) {
    return QString::fromUtf16(kScript).replace(QStringLiteral("@TOKEN@"), token);
}

std::optional<FormReport> readFormReport(const QString& message, const QString& token) {
    if (token.isEmpty() || !message.startsWith(token)) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(message.mid(token.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject report = json.object();

    const QUrl url(report.value(u"url").toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;

    QStringList acceptCharsets;
    for (const QJsonValue& label : report.value(u"acceptCharsets").toArray()) acceptCharsets << label.toString();
    const text::Encoding encoding = formEncoding(acceptCharsets, report.value(u"charset").toString());

    std::vector<FormEntry> entries;
    for (const QJsonValue& item : report.value(u"entries").toArray()) {
        const QJsonArray pair = item.toArray();
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) return std::nullopt;
        entries.push_back({pair[0].toString(), pair[1].toString()});
    }
    return FormReport{url, encodeFormBody(entries, encoding)};
}

}  // namespace velt::html
