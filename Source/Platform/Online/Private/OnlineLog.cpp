/*
 * Defines the log category that the online library's sources write to.
 */
#include "OnlineLog.h"

DEFINE_LOG_CATEGORY(LogOnline);
