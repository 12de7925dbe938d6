#include "protocols/ProtocolSession.h"

#include "base/Report.h"

void CProtocolSession::Attach(std::unique_ptr<CMailSocket> connection)
{
    socket = std::move(connection);
    brokenBy = nullptr;
    atLineStart = true;
}

void CProtocolSession::SendCommand()
{
    ThrowIfBroken();
    if (ReportIf(socket == nullptr))
        throw CSocketException(SocketWriteError, nullptr);
    if (logTraffic)
        logSink.Add(line);
    try
    {
        socket->WriteLine(line);
    }
    catch (const CSocketException& failure)
    {
        Break(failure);
    }
}

void CProtocolSession::StartTls(const char* host)
{
    ThrowIfBroken();
    try
    {
        socket->StartTls(host, tls);
    }
    catch (const CSocketException& failure)
    {
        Break(failure);
    }
    atLineStart = true;
}

bool CProtocolSession::ReadReply()
{
    CResponsePiece piece;
    ReadPiece(&piece);
    return piece.startsLine && piece.endsLine;
}

bool CProtocolSession::ReadResponsePiece(CResponsePiece* piece)
{
    ReadPiece(piece);
    if (IsEndOfResponse(*piece))
        return false;
    if (piece->startsLine)
        piece->text = Unstuffed(line);
    return true;
}

int CProtocolSession::ReadLiteral(char* buffer, int size)
{
    ThrowIfBroken();
    if (ReportIf(socket == nullptr))
        throw CSocketException(SocketReadError, nullptr);
    try
    {
        return socket->ReadBytes(buffer, size);
    }
    catch (const CSocketException& failure)
    {
        Break(failure);
    }
}

void CProtocolSession::ThrowIfBroken() const
{
    if (brokenBy)
        std::rethrow_exception(brokenBy);
}

void CProtocolSession::ReadPiece(CResponsePiece* piece)
{
    ThrowIfBroken();
    if (ReportIf(socket == nullptr))
        throw CSocketException(SocketReadError, nullptr);
    try
    {
        socket->ReadLine(line, 513);
    }
    catch (const CSocketException& failure)
    {
        Break(failure);
    }
    if (logTraffic)
        logSink.Add(line);
    piece->text = line;
    piece->startsLine = atLineStart;
    piece->endsLine = socket->EndedLine();
    atLineStart = piece->endsLine;
}
