// Where a layer writes the lines of its activity. The program's sink is the
// activity log; a test hands a session one of its own.
#ifndef QUORBINET_BASE_LOGSINK_H
#define QUORBINET_BASE_LOGSINK_H

class CLogSink
{
  public:
    virtual ~CLogSink() = default;
    // An info line; the sink may drop it by its level.
    virtual void Add(const char* text) = 0;
    // An error line.
    virtual void AddError(const char* text) = 0;
};

#endif
