/*
 * Serves canned pages to a client on the same machine and keeps each parsed request so that a test
 * can examine it afterwards. Connections and data arrive as Qt signals, so nothing is answered
 * until an event loop runs. serve() gathers bytes until a request is whole, records it, answers
 * from the route table and closes the connection.
 */
#include "LoopbackServer.h"

#include <QTcpSocket>

#include <memory>
#include <stdexcept>

LoopbackServer::LoopbackServer() {
    // No port is given, so the system picks a free one; url() has to ask the server for it.
    if (!m_server.listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot listen on 127.0.0.1");
    // One signal may stand for several waiting connections, hence the loop until the queue gives
    // null.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
}

void LoopbackServer::route(const QByteArray& path, const QByteArray& body, const QByteArray& contentType,
                           const QList<QByteArray>& extraHeaders) {
    Response response;
    response.body = body;
    response.contentType = contentType;
    response.extraHeaders = extraHeaders;
    // A second call for the same path replaces the earlier answer.
    m_routes[path] = response;
}

QUrl LoopbackServer::url(const QByteArray& target) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(target));
}

QList<LoopbackServer::Request> LoopbackServer::requestsFor(const QByteArray& path) const {
    QList<Request> found;
    for (const Request& request : m_requests)
        if (request.path() == path) found.append(request);
    return found;
}

void LoopbackServer::serve(QTcpSocket* socket) {
    // The buffer must outlive this call, because a request may come in several pieces; the lambda
    // shares its ownership.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        const qsizetype headEnd = received->indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        const QList<QByteArray> lines = received->left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        // A missing or unreadable length counts as 0. With the blank line at 40 and a length of 5,
        // the request is whole at 49 bytes.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (received->size() < headEnd + 4 + length) return;
        request.body = received->mid(headEnd + 4, length);
        received->clear();
        // Recorded before the lookup, so requests answered with 404 are kept too.
        m_requests.append(request);

        const auto route = m_routes.constFind(request.path());
        Response response;
        if (route != m_routes.constEnd()) {
            response = *route;
        } else {
            response.status = 404;
            response.body = "<html><head><title>Not found</title></head><body>Not found</body></html>";
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) +
                           (response.status == 200 ? " OK" : " Not Found") +
                           "\r\nContent-Type: " + response.contentType +
                           "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                           "\r\nCache-Control: no-store\r\nConnection: close\r\n";
        for (const QByteArray& header : response.extraHeaders) reply += header + "\r\n";
        reply += "\r\n" + response.body;
        socket->write(reply);
        // Qt closes the socket only after the pending reply has been written.
        socket->disconnectFromHost();
    });
}
