#include "Online/UniqueNetId.h"

// Out of line so the vtable and type information live once, in this library.
FUniqueNetId::~FUniqueNetId() = default;
