/*
 * Parses an HTTP/1.x answer to a GET incrementally, from the bytes fed to it as they arrive.
 * feed() adds to m_pending and steps through stages: status line, headers, then a body framed by
 * Content-Length, by chunks with trailers, or by the connection closing. It consumes only whole
 * lines, or as many body bytes as the framing allows. finish() is called at the close and decides
 * whether that close ends the document. Each failure throws http::Error with text for the user.
 * The limits on lines, headers and body size bound the memory held.
 */
#include "response.h"

#include "httpclient.h"

#include <QCoreApplication>
#include <QString>

namespace http {

namespace {

// Bounds on what a server may send before the body; real answers stay far below them.
constexpr qsizetype kMaxLine = 8 * 1024;
// m_headerBytes and m_headerCount keep counting through the trailers, so headers and trailers
// share these two limits.
constexpr qint64 kMaxHeaderBytes = 64 * 1024;
constexpr int kMaxHeaders = 100;
// 15 hex or 18 decimal digits cannot overflow qint64.
constexpr qsizetype kMaxChunkSizeDigits = 15;
// 16^15 is about 1.15e18 and 10^18 - 1 is below qint64's maximum of about 9.22e18.
constexpr qsizetype kMaxLengthDigits = 18;

[[noreturn]] void invalid() {
    throw Error(
        QCoreApplication::translate("http", "The server's answer is not a valid web document."));
}

[[noreturn]] void tooLarge(qint64 limit) {
    throw Error(QCoreApplication::translate(
                    "http", "The document from the server is larger than the %1 bytes allowed.")
                    .arg(limit));
}

[[noreturn]] void cutShort() {
    throw Error(QCoreApplication::translate(
        "http", "The connection was closed before the whole document had arrived."));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isTokenChar(char c) {
    if (c >= 'a' && c <= 'z')
        return true;
    if (c >= 'A' && c <= 'Z')
        return true;
    return isDigit(c) || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

}  // namespace

ResponseParser::ResponseParser(qint64 maxBodySize) : m_maxBody(maxBodySize) {}

void ResponseParser::feed(const QByteArray& data) {
    // Bytes that come after a complete document are ignored.
    if (data.isEmpty() || m_stage == Stage::Done)
        return;
    // Lets finish() tell a close with no answer at all from a garbled answer.
    m_anyReceived = true;
    m_pending.append(data);
    QByteArray line;
    // Each turn either advances a stage or returns to wait for more bytes, leaving the partial
    // data in m_pending.
    while (m_stage != Stage::Done) {
        switch (m_stage) {
            case Stage::StatusLine:
                if (!takeLine(&line))
                    return;
                statusLine(line);
                break;
            case Stage::Headers:
                if (!takeLine(&line))
                    return;
                if (line.isEmpty())
                    endOfHeaders();
                else
                    header(line);
                break;
            case Stage::Body: {
                // With a length of 10, 4 bytes held and 9 pending, 6 bytes are taken and 3 are
                // left. The stage becomes Done and those 3 bytes are dropped at the end.
                const qint64 want =
                    m_framing == Framing::Length
                        ? qMin<qint64>(m_contentLength - m_body.size(), m_pending.size())
                        : m_pending.size();
                append(m_pending.constData(), want);
                m_pending.remove(0, want);
                if (m_framing != Framing::Length || m_body.size() < m_contentLength)
                    return;  // everything received is consumed; wait for more
                m_stage = Stage::Done;
                break;
            }
            case Stage::ChunkSize:
                if (!takeLine(&line))
                    return;
                chunkSize(line);
                break;
            case Stage::ChunkData: {
                // m_chunkLeft carries what is still owed, so a chunk may arrive across several
                // calls.
                const qint64 want = qMin<qint64>(m_chunkLeft, m_pending.size());
                append(m_pending.constData(), want);
                m_pending.remove(0, want);
                m_chunkLeft -= want;
                if (m_chunkLeft > 0)
                    return;
                m_stage = Stage::ChunkEnd;
                break;
            }
            case Stage::ChunkEnd:
                if (!takeLine(&line))
                    return;
                // Each chunk's data must be followed directly by its line end; anything else there
                // is invalid.
                if (!line.isEmpty())
                    invalid();
                m_stage = Stage::ChunkSize;
                break;
            case Stage::Trailers:
                if (!takeLine(&line))
                    return;
                if (line.isEmpty()) {
                    m_stage = Stage::Done;
                } else {
                    // Trailer lines are counted against the header limits and otherwise dropped.
                    m_headerBytes += line.size();
                    if (m_headerBytes > kMaxHeaderBytes || ++m_headerCount > kMaxHeaders)
                        invalid();
                }
                break;
            case Stage::Done:
                break;
        }
    }
    // Reached only at Done: whatever follows the document's end is discarded.
    m_pending.clear();
}

void ResponseParser::finish() {
    switch (m_stage) {
        case Stage::Done:
            return;
        case Stage::Body:
            // Only the to-close body ends at a close. A Content-Length body that is still short is
            // cut short.
            if (m_framing == Framing::ToClose) {
                m_stage = Stage::Done;
                return;
            }
            cutShort();
        case Stage::StatusLine:
            // Some bytes with no whole, valid status line count as an invalid answer, not as no
            // answer.
            if (!m_anyReceived)
                throw Error(QCoreApplication::translate(
                    "http", "The server closed the connection without answering."));
            invalid();
        default:
            // Covers Headers, the chunk stages and Trailers: the close came before the document's
            // end.
            cutShort();
    }
}

// One line without its line end (CR LF or a bare LF); false when no whole line is there yet.
bool ResponseParser::takeLine(QByteArray* line) {
    // A line longer than kMaxLine is refused at once, even before its LF arrives, rather than
    // buffered without bound.
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0) {
        if (m_pending.size() > kMaxLine)
            invalid();
        return false;
    }
    if (end > kMaxLine)
        invalid();
    qsizetype size = end;
    // Only one CR before the LF is stripped, so "HTTP/1.1 200 OK\r\n" yields "HTTP/1.1 200 OK",
    // and a bare LF also ends a line.
    if (size > 0 && m_pending.at(size - 1) == '\r')
        --size;
    *line = m_pending.left(size);
    m_pending.remove(0, end + 1);
    return true;
}

void ResponseParser::statusLine(const QByteArray& line) {
    // HTTP/1.x SP three digits [SP reason]
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line.at(7)) ||
        line.at(8) != ' ' || !isDigit(line.at(9)) || !isDigit(line.at(10)) ||
        !isDigit(line.at(11)) || (line.size() > 12 && line.at(12) != ' '))
        invalid();
    // "HTTP/1.1 404 Not Found" yields 404 and throws. Every status other than 200 is refused,
    // including redirects. "HTTP/1.1 200" with no reason is accepted.
    const int status = line.mid(9, 3).toInt();
    if (status != 200)
        throw Error(QCoreApplication::translate(
                        "http", "The server answered with status %1 instead of the document.")
                        .arg(status));
    m_stage = Stage::Headers;
}

void ResponseParser::header(const QByteArray& line) {
    m_headerBytes += line.size();
    if (m_headerBytes > kMaxHeaderBytes || ++m_headerCount > kMaxHeaders)
        invalid();
    const qsizetype colon = line.indexOf(':');
    // A negative index means no colon, and zero means an empty name.
    if (colon <= 0)
        invalid();
    const QByteArray name = line.left(colon);
    for (char c : name) {
        if (!isTokenChar(c))
            invalid();
    }
    // Headers other than the two below have their name checked and are then ignored.
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        // Only plain digits are accepted, so "+5", " 5x" or "1e3" are invalid.
        if (value.isEmpty() || value.size() > kMaxLengthDigits)
            invalid();
        for (char c : value) {
            if (!isDigit(c))
                invalid();
        }
        const qint64 length = value.toLongLong();
        // Repeated lengths must agree, or the body's end is ambiguous.
        if (m_contentLength >= 0 && m_contentLength != length)
            invalid();
        m_contentLength = length;
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        // Repeated Transfer-Encoding headers are joined into one comma list, so "gzip" in one
        // header and "chunked" in another is refused below like "gzip, chunked".
        if (!m_transferEncoding.isEmpty())
            m_transferEncoding.append(',');
        m_transferEncoding.append(value.toLower());
    }
}

void ResponseParser::endOfHeaders() {
    if (!m_transferEncoding.isEmpty()) {
        // The request asks for no coding, so chunked is the only one a server may use.
        QList<QByteArray> codings = m_transferEncoding.split(',');
        for (QByteArray& coding : codings) coding = coding.trimmed();
        codings.removeAll(QByteArray());
        if (codings != QList<QByteArray>{"chunked"})
            throw Error(QCoreApplication::translate(
                "http", "The server sent the document in a form this program cannot read."));
        m_framing = Framing::Chunked;
        m_contentLength = -1;  // chunked framing overrides any length
        m_stage = Stage::ChunkSize;
        return;
    }
    if (m_contentLength >= 0) {
        // The stated length is checked against the limit before any body byte is stored.
        if (m_contentLength > m_maxBody)
            tooLarge(m_maxBody);
        m_framing = Framing::Length;
        // A length of 0 ends the document right after the headers.
        m_stage = m_contentLength == 0 ? Stage::Done : Stage::Body;
        return;
    }
    // Without either header, the body runs until the close and is bounded only by append().
    m_framing = Framing::ToClose;
    m_stage = Stage::Body;
}

void ResponseParser::chunkSize(const QByteArray& line) {
    // "1A;name=v" loses its extension and yields 26; spaces around the digits are trimmed.
    QByteArray digits = line;
    const qsizetype extension = digits.indexOf(';');
    if (extension >= 0)
        digits.truncate(extension);
    digits = digits.trimmed();
    if (digits.isEmpty() || digits.size() > kMaxChunkSizeDigits)
        invalid();
    qint64 size = 0;
    for (char c : digits) {
        const int v = hexValue(c);
        if (v < 0)
            invalid();
        size = size * 16 + v;
    }
    // A zero-size chunk ends the body, and trailers follow up to an empty line.
    if (size == 0) {
        m_stage = Stage::Trailers;
        return;
    }
    // The check is written as a subtraction so it cannot overflow. With a 1 MiB limit and
    // 1,000,000 bytes held, 48,576 are left, so a 0x10000 (65,536) chunk is refused.
    if (size > m_maxBody - m_body.size())
        tooLarge(m_maxBody);
    m_chunkLeft = size;
    m_stage = Stage::ChunkData;
}

void ResponseParser::append(const char* data, qint64 size) {
    // The same bound covers every framing, and it is the only bound on a to-close body.
    if (size > m_maxBody - m_body.size())
        tooLarge(m_maxBody);
    m_body.append(data, size);
}

}  // namespace http
