#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for the browser tests: one request per
// connection, answers from a table of paths, and a record of every request.
class LoopbackServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // path and query as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QByteArray> extraHeaders;  // whole lines without CR LF
    };

    LoopbackServer();

    // Answers requests for `path` (query ignored) with 200 and `body`; other
    // paths get 404.
    void route(const QByteArray& path, const QByteArray& body,
               const QByteArray& contentType = "text/html; charset=utf-8", const QList<QByteArray>& extraHeaders = {});
    QUrl url(const QByteArray& target) const;

    const QList<Request>& requests() const { return m_requests; }
    // The requests for `path` (query ignored), oldest first.
    QList<Request> requestsFor(const QByteArray& path) const;

private:
    void serve(class QTcpSocket* socket);

    QTcpServer m_server;
    QMap<QByteArray, Response> m_routes;
    QList<Request> m_requests;
};
