#pragma once

#include <QByteArray>

namespace http {

// Reads an HTTP/1.x response as it arrives, byte chunk by byte chunk. Only a 200 answer is
// accepted; its body is delimited by Content-Length, by chunked transfer or by the end of the
// connection, and is kept in memory up to a limit. Everything received is untrusted: lines and
// headers are bounded, numbers are checked, and every fault throws Error with the user's text.
class ResponseParser {
public:
    explicit ResponseParser(qint64 maxBodySize);

    // Takes the next bytes of the connection. Bytes after the end of the body are ignored.
    void feed(const QByteArray& data);
    // The connection has ended: throws Error unless the body is whole.
    void finish();

    // The body has ended before the connection did (Content-Length or the last chunk).
    bool complete() const { return m_stage == Stage::Done; }
    // Body bytes received so far, and the announced length or -1 when none was announced.
    qint64 received() const { return m_body.size(); }
    qint64 expected() const { return m_contentLength; }
    QByteArray body() const { return m_body; }

private:
    enum class Stage { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };
    enum class Framing { ToClose, Length, Chunked };

    bool takeLine(QByteArray* line);
    void statusLine(const QByteArray& line);
    void header(const QByteArray& line);
    void endOfHeaders();
    void chunkSize(const QByteArray& line);
    void append(const char* data, qint64 size);

    qint64 m_maxBody;
    Stage m_stage = Stage::StatusLine;
    Framing m_framing = Framing::ToClose;
    QByteArray m_pending;  // received, not yet parsed
    QByteArray m_body;
    qint64 m_contentLength = -1;
    qint64 m_chunkLeft = 0;
    qint64 m_headerBytes = 0;
    int m_headerCount = 0;
    bool m_anyReceived = false;
    QByteArray m_transferEncoding;
};

}  // namespace http
