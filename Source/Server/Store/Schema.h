// The family store's tables, one text for SQLite and PostgreSQL. `ptl-server init` installs them (on
// PostgreSQL as the owner role); `serve` only checks the version, so its role needs no DDL.
#pragma once

#include "Store/Database.h"

#include <string>

// 2: the playing table (which device counted a child's play last). 3: a device's seconds per title
// (device_title_days, in place of device_days). `init` on an older store adds what is missing and
// moves the older rows over, in one transaction.
inline constexpr int FamilySchemaVersion = 3;

// Creates what is missing and records the version; false with OutError when the store holds a
// newer or unknown version.
bool InstallFamilySchema(IDatabaseConnection& Connection, std::string& OutError);
// True when the store holds this version's tables.
bool HasFamilySchema(IDatabaseConnection& Connection, std::string& OutError);
