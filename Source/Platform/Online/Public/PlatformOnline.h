// Everything of the online identity library in one include.
#pragma once

#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "Online/OnlineSubsystemModule.h"
#include "Online/UniqueNetId.h"
#include "Online/UniqueNetIdString.h"
