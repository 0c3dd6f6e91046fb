// A parent PIN's hash as `ptl-server hash-pin` makes one, at libsodium's lowest costs so tests stay
// quick; verification reads the costs from the text.
#pragma once

#include "Strings/String.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sodium.h>

inline FString TestPinHash(const char* Pin)
{
    EXPECT_GE(sodium_init(), 0);
    char Hash[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str_alg(Hash, Pin, strlen(Pin), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN,
                                    crypto_pwhash_ALG_ARGON2ID13),
              0);
    return FString::FromUtf8(Hash);
}
