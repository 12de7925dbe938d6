/*
 * Gives Acknowledge an empty body, so a call changes nothing, whatever the flag.
 */
#include "notify/NotifyPass.h"

void Acknowledge(int flag) {}
