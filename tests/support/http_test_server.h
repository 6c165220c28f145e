#pragma once
// A small HTTP server on 127.0.0.1 for tests: it answers every request with one canned response, or
// never answers, or trickles a response a byte at a time without end. It records the requests it saw
// and shuts itself down after its lifetime, so a test can never leave it running.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QTcpSocket;

namespace brightwick::test {

class HttpTestServer final : public QObject {
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray contentType = "application/json";
        QByteArray body;
    };
    enum class Mode { Answer, NeverAnswer, Trickle };

    explicit HttpTestServer(std::chrono::milliseconds lifetime = std::chrono::seconds(30), QObject* parent = nullptr);
    ~HttpTestServer() override;

    void answer(Response response);
    void answerJson(const QByteArray& json) { answer(Response{200, "OK", "application/json", json}); }
    void neverAnswer() { m_mode = Mode::NeverAnswer; }
    // Sends the status line and headers, then one body byte every 20 ms, never finishing.
    void trickle() { m_mode = Mode::Trickle; }

    // http://127.0.0.1:<port>
    QUrl baseUrl() const;
    // The request targets (path and query as sent) and the full request heads, in arrival order.
    const QList<QByteArray>& targets() const { return m_targets; }
    const QList<QByteArray>& heads() const { return m_heads; }

    // A local address on which nothing listens.
    static QUrl closedPortUrl();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void shutDown();

    QTcpServer m_server;
    QTimer m_lifetime;
    Mode m_mode = Mode::Answer;
    Response m_response;
    QList<QByteArray> m_targets;
    QList<QByteArray> m_heads;
    QList<QTcpSocket*> m_sockets;
};

} // namespace brightwick::test
