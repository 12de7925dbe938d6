/*
 * Moves commands out and replies in over one connection, both through the shared buffer line.
 * Sending starts the reply counters afresh, and the reads that follow add to them. Socket failures
 * and exceeded bounds end in Break, which keeps the exception for ThrowIfBroken to raise again on
 * later use, until Attach brings a new connection.
 */
#include "protocols/ProtocolSession.h"

#include "base/Report.h"
#include "protocols/MessageException.h"

#include <cstdio>

#include <cinttypes>
#include <cstdio>
#include <cstring>

void CProtocolSession::Attach(std::unique_ptr<CMailSocket> connection)
{
    socket = std::move(connection);
    brokenBy = nullptr;
    atLineStart = true;
    replyLines = 0;
    replyBytes = 0;
}

void CProtocolSession::SendCommand()
{
    QueueCommand();
    SendQueued();
}

void CProtocolSession::QueueCommand()
{
    ThrowIfBroken();
    if (logTraffic)
        logSink.Add(line);
    queuedCommands += line;
    queuedCommands += "\r\n";
}

void CProtocolSession::SendQueued()
{
    std::string commands;
    // The swap empties the queue even when Send throws, so these commands cannot go out again with
    // later ones.
    commands.swap(queuedCommands);
    Send(commands);
}

// In one send, line ends included, as CMailSocket::WriteLine sends a line.
void CProtocolSession::Send(const std::string& commands)
{
    ThrowIfBroken();
    // Without a connection this throws but does not break the session.
    if (ReportIf(socket == nullptr))
        throw CSocketException(SocketWriteError, nullptr);
    replyLines = 0;
    replyBytes = 0;
    try
    {
        socket->WriteText(commands.c_str());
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
    // The encrypted stream begins a new line, whatever piece was read last before it.
    atLineStart = true;
}

void CProtocolSession::BreakWithoutTls(std::int32_t code, const char* protocol, const char* host,
                                       const char* why)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s Login Error: server %s %s; the account requires TLS.", protocol,
                  host, why);
    Break(CMessageException(code, text));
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
    // The terminator is tested before the dot comes off: a content line ".." would otherwise turn
    // into "." and end the response early.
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
    int received = 0;
    try
    {
        received = socket->ReadBytes(buffer, size);
    }
    catch (const CSocketException& failure)
    {
        Break(failure);
    }
    // Literal bytes count towards the byte bound but end no line. atLineStart is left alone, so
    // the text after the literal is read as the start of a line.
    CountReceived(static_cast<std::uint64_t>(received), false);
    return received;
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
        // Room for 512 characters and the terminating zero. A line of 600 characters arrives as a
        // piece of 512 that only starts it and one of 88 that only ends it.
        socket->ReadLine(line, 513);
    }
    catch (const CSocketException& failure)
    {
        Break(failure);
    }
    CountReceived(std::strlen(line), socket->EndedLine());
    if (logTraffic)
        logSink.Add(line);
    piece->text = line;
    piece->startsLine = atLineStart;
    piece->endsLine = socket->EndedLine();
    atLineStart = piece->endsLine;
}

// Both bounds are inclusive: with the default of 1000000 lines, that many pass and the next one
// breaks the session.
void CProtocolSession::CountReceived(std::uint64_t bytes, bool endedLine)
{
    // A line end takes two bytes on the wire.
    replyBytes += bytes + (endedLine ? 2 : 0);
    if (endedLine)
        ++replyLines;
    char text[160];
    if (replyLines > replyBounds.lines)
        std::snprintf(text, sizeof text,
                      "Socket Read Error: the server's reply went on beyond %" PRIu32 " lines.",
                      replyBounds.lines);
    else if (replyBytes > replyBounds.bytes)
        std::snprintf(text, sizeof text,
                      "Socket Read Error: the server's reply went on beyond %" PRIu64 " bytes.",
                      replyBounds.bytes);
    else
        return;
    Break(CSocketException(SocketReadError, text));
}
