/*
 * Accepts loopback connections, gathers each socket's bytes until a blank line ends the request
 * head, records head and target, then responds according to the mode set at that moment. A request
 * body is not waited for. Open sockets stay listed so that shutDown(), reached from the lifetime
 * timer or the destructor, can abort them.
 */
#include "support/http_test_server.h"

#include <QTcpSocket>

namespace brightwick::test {

HttpTestServer::HttpTestServer(std::chrono::milliseconds lifetime, QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
    // Port 0 lets the system pick a free port, which baseUrl() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &HttpTestServer::shutDown);
    m_lifetime.start(lifetime);
}

HttpTestServer::~HttpTestServer()
{
    shutDown();
}

void HttpTestServer::answer(Response response)
{
    m_mode = Mode::Answer;
    m_response = std::move(response);
}

QUrl HttpTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QUrl HttpTestServer::closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // The system just handed out this port as free; closing the probe leaves it without a
    // listener.
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void HttpTestServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        socket->setProperty("head", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // Keeps m_sockets free of dangling pointers once a socket is deleted.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_sockets.removeAll(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadable(QTcpSocket* socket)
{
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    // A head may arrive in several reads, so wait for its end. After that, "seen" stops later
    // bytes, such as a body, from being recorded or answered again.
    if (end < 0 || socket->property("seen").toBool())
        return;
    socket->setProperty("seen", true);
    head.truncate(end);
    m_heads.append(head);
    // "GET /a?b=1 HTTP/1.1" splits into three parts and part 1 is "/a?b=1"; value() yields an
    // empty target if it is absent.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    m_targets.append(requestLine.value(1));

    switch (m_mode) {
    case Mode::NeverAnswer:
        return;
    case Mode::Trickle: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n");
        // Parented to the socket, so the drip ends when the socket is deleted.
        auto* drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        drip->start(20);
        return;
    }
    case Mode::Answer: {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' + m_response.reason + "\r\n";
        if (!m_response.contentType.isEmpty())
            out += "Content-Type: " + m_response.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(m_response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n" + m_response.body;
        socket->write(out);
        // Closes only after the pending bytes are written, so the response isn't cut short.
        socket->disconnectFromHost();
        return;
    }
    }
}

void HttpTestServer::shutDown()
{
    m_lifetime.stop();
    m_server.close();
    const QList<QTcpSocket*> open = m_sockets;
    m_sockets.clear();
    for (QTcpSocket* socket : open) {
        // Cut the links to this object first: m_sockets is destroyed before m_server, which owns
        // the sockets, so a late destroyed signal would touch a dead list.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace brightwick::test
