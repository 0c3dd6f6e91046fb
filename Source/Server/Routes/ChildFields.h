// The fields of a child that parents set, read onto a child: every field for a new one (name and
// account required), any of them for an edit (absent keeps what is set, null clears a cap).
#pragma once

#include "Store/ChildRows.h"
#include "Json/JsonFields.h"

// False (the error in Fields) when a field is wrong; Child is then partly changed and not to be kept.
bool ReadChildFields(FJsonFields& Fields, EPresence NameAndAccount, FChild& Child);
// The keys whose values differ, as {"old": {...}, "new": {...}} halves for the audit.
void ChangedFields(const nlohmann::json& Before, const nlohmann::json& After, nlohmann::json& OutOld,
                   nlohmann::json& OutNew);
