// The server's secrets: password hashes (argon2id), random tokens of 32 bytes written as 64 hex
// digits, the hashes under which tokens are stored, and constant-time comparison. A token itself is
// only ever shown once, to whoever receives it; the store keeps HashToken of it.
//
//   const std::string Token = RandomToken();            // to the device, once
//   Store(HashToken(Token));                             // what the server keeps
//   if (SameSecret(HashToken(Offered), Stored)) ...
#pragma once

#include <string>
#include <string_view>

// sodium_init; false when the library cannot start (no random source).
bool InitSecrets();

std::string RandomToken();
// True for exactly 64 lowercase or uppercase hex digits.
bool IsTokenText(std::string_view Text);
// BLAKE2b-256 of the token, 64 hex digits.
std::string HashToken(std::string_view Token);
// Equal length and bytes, in time that does not depend on where they differ.
bool SameSecret(std::string_view A, std::string_view B);

// argon2id in libsodium's string form; empty when memory for the hash cannot be had.
std::string HashPassword(std::string_view Password);
bool VerifyPassword(const std::string& Hash, std::string_view Password);
// Spends what VerifyPassword spends, so that an unknown email answers as slowly as a wrong password.
void VerifyAgainstNothing(std::string_view Password);

// The CSRF token of a session: a keyed hash of its token, so the server stores nothing more.
std::string CsrfTokenOf(std::string_view SessionToken);
// Eight characters of an alphabet without look-alikes, as "K7Q2-9XPM"; NormalizePairingCode reads
// one back in any letter case, with or without the dash, and answers "" for anything else.
std::string RandomPairingCode();
std::string NormalizePairingCode(std::string_view Text);
