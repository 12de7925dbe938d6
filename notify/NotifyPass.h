#ifndef QUORBINET_NOTIFY_NOTIFYPASS_H
#define QUORBINET_NOTIFY_NOTIFYPASS_H

void Acknowledge(int flag);

#endif
