#include "protocols/MailSocket.h"

#include "base/Report.h"

#include <cstring>
#include <string>

std::unique_ptr<CMailSocket> CMailSocket::Connect(const char* host, unsigned short port, unsigned timeoutSecs,
                                                  const CTlsSettings& tls)
{
    std::unique_ptr<CByteStream> stream = CSocketStream::Connect(host, port, timeoutSecs);
    if (tls.mode == TlsImplicit)
        stream = StartTlsStream(std::move(stream), host, tls);
    return std::make_unique<CMailSocket>(std::move(stream));
}

void CMailSocket::StartTls(const char* host, const CTlsSettings& tls)
{
    if (readFailure)
        std::rethrow_exception(readFailure);
    readStart = readEnd = 0;
    try
    {
        stream = StartTlsStream(std::move(stream), host, tls);
    }
    catch (const CSocketException&)
    {
        // The plain stream went with the handshake: nothing can be read any more.
        readFailure = std::current_exception();
        throw;
    }
}

void CMailSocket::ReadLine(char* buffer, int size)
{
    int stored = 0;
    for (int taken = 0; taken < size - 1; ++taken)
    {
        const char byte = NextByte();
        if (byte == '\n')
        {
            buffer[stored] = '\0';
            lineEnded = true;
            return;
        }
        if (byte != '\r')
            buffer[stored++] = byte;
    }
    buffer[stored] = '\0';
    lineEnded = TakeLineEndOfFullPiece();
}

int CMailSocket::ReadBytes(char* buffer, int size)
{
    if (readStart == readEnd)
        FillReadBuffer();
    const int count = size < readEnd - readStart ? size : readEnd - readStart;
    std::memcpy(buffer, readBuffer.get() + readStart, static_cast<std::size_t>(count));
    readStart += count;
    return count;
}

// A piece that filled the buffer and is followed at once by its line end is
// the whole line: the line end goes with it. Left for the next call, it would
// come back as an empty line, which the protocols read as the end of a header
// block. True when the line end was taken.
bool CMailSocket::TakeLineEndOfFullPiece()
{
    if (PeekByte() == '\r')
        ++readStart;
    if (PeekByte() != '\n')
        return false;
    ++readStart;
    return true;
}

char CMailSocket::NextByte()
{
    if (readStart == readEnd)
        FillReadBuffer();
    return readBuffer[readStart++];
}

// The next byte without taking it, or 0 when none can be had: the piece
// before it is whole, and the failure waits for the next read.
char CMailSocket::PeekByte()
{
    if (readStart == readEnd)
    {
        try
        {
            FillReadBuffer();
        }
        catch (const CSocketException&)
        {
            return '\0';
        }
    }
    return readBuffer[readStart];
}

void CMailSocket::FillReadBuffer()
{
    if (readFailure)
        std::rethrow_exception(readFailure);
    try
    {
        const int received = stream->Receive(readBuffer.get(), kReadBufferSize);
        if (ReportIf(received < 1 || received > kReadBufferSize))
            throw CSocketException(SocketReadError, nullptr);
        readStart = 0;
        readEnd = received;
    }
    catch (const CSocketException&)
    {
        readFailure = std::current_exception();
        throw;
    }
}

void CMailSocket::WriteText(const char* text)
{
    stream->Send(text, std::strlen(text));
}

// The text and its line end go out in one send: after a first small send, the
// system holds back a second one until the server acknowledges the first
// (Nagle's algorithm), and servers delay that acknowledgement by 40 to 200 ms,
// which every command would then wait.
void CMailSocket::WriteLine(const char* text)
{
    std::string line(text);
    line += "\r\n";
    stream->Send(line.data(), line.size());
}
