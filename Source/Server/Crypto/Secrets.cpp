/*
 * Wraps libsodium to make, hash and compare the server's secrets. InitSecrets must succeed before
 * the other functions are used. Tokens and digests are handled as hex text, and a token is
 * lowercased before it is hashed, so one offered in capitals still finds its stored hash. Pairing
 * codes have a single written form, which both the generator and the normalizer produce.
 */
#include "Crypto/Secrets.h"

#include <sodium.h>

#include <cctype>
#include <mutex>

namespace
{
constexpr char PairingAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr size_t PairingLength = 8;

std::string Hex(const unsigned char* Bytes, size_t Count)
{
    // sodium_bin2hex also writes a terminating zero, so the buffer has one character more, removed
    // again below: 32 bytes need 65 characters and give 64.
    std::string Text(Count * 2 + 1, '\0');
    sodium_bin2hex(Text.data(), Text.size(), Bytes, Count);
    Text.pop_back();
    return Text;
}

std::string Lowercase(std::string_view Text)
{
    std::string Lower(Text);
    for (char& Character : Lower)
    {
        Character = static_cast<char>(std::tolower(static_cast<unsigned char>(Character)));
    }
    return Lower;
}
} // namespace

bool InitSecrets()
{
    return sodium_init() >= 0;
}

std::string RandomToken()
{
    unsigned char Bytes[32];
    randombytes_buf(Bytes, sizeof(Bytes));
    return Hex(Bytes, sizeof(Bytes));
}

bool IsTokenText(std::string_view Text)
{
    if (Text.size() != 64)
    {
        return false;
    }
    for (const char Character : Text)
    {
        if (!std::isxdigit(static_cast<unsigned char>(Character)))
        {
            return false;
        }
    }
    return true;
}

std::string HashToken(std::string_view Token)
{
    const std::string Lower = Lowercase(Token);
    unsigned char Digest[32];
    crypto_generichash(Digest, sizeof(Digest), reinterpret_cast<const unsigned char*>(Lower.data()), Lower.size(),
                       nullptr, 0);
    return Hex(Digest, sizeof(Digest));
}

bool SameSecret(std::string_view A, std::string_view B)
{
    // sodium_memcmp compares a single given length, so the sizes must match first; only a
    // difference in length shows in the time.
    return A.size() == B.size() && sodium_memcmp(A.data(), B.data(), A.size()) == 0;
}

std::string HashPassword(std::string_view Password)
{
    char Hash[crypto_pwhash_STRBYTES];
    // The resulting string carries its own salt and cost settings, so verifying needs nothing but
    // the string, and two hashes of one password differ.
    if (crypto_pwhash_str(Hash, Password.data(), Password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    {
        return {};
    }
    return Hash;
}

bool VerifyPassword(const std::string& Hash, std::string_view Password)
{
    return crypto_pwhash_str_verify(Hash.c_str(), Password.data(), Password.size()) == 0;
}

void VerifyAgainstNothing(std::string_view Password)
{
    static std::once_flag Once;
    static std::string Decoy;
    // The decoy is a real hash with the same cost settings, made once even when several threads
    // arrive together. The first call also pays for making it.
    std::call_once(Once, [] { Decoy = HashPassword(RandomToken()); });
    (void)VerifyPassword(Decoy, Password);
}

std::string CsrfTokenOf(std::string_view SessionToken)
{
    const std::string Key = Lowercase(SessionToken);
    static constexpr char Purpose[] = "ptl-server csrf";
    unsigned char Digest[32];
    // The session token is the key and the fixed text the message, so the result differs from
    // HashToken of the same token. A token's 64 digits are exactly the longest key this function
    // takes.
    crypto_generichash(Digest, sizeof(Digest), reinterpret_cast<const unsigned char*>(Purpose), sizeof(Purpose) - 1,
                       reinterpret_cast<const unsigned char*>(Key.data()), Key.size());
    return Hex(Digest, sizeof(Digest));
}

std::string RandomPairingCode()
{
    std::string Code;
    for (size_t Index = 0; Index < PairingLength; ++Index)
    {
        if (Index == PairingLength / 2)
        {
            Code += '-';
        }
        // randombytes_uniform picks each character with equal chance; the 1 taken off leaves out
        // the array's terminating zero.
        Code += PairingAlphabet[randombytes_uniform(sizeof(PairingAlphabet) - 1)];
    }
    return Code;
}

std::string NormalizePairingCode(std::string_view Text)
{
    std::string Code;
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        const char Upper = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[Index])));
        // A dash counts only as the fifth of nine characters. Anywhere else it is looked up in the
        // alphabet, not found, and the text is refused.
        if (Upper == '-' && Index == PairingLength / 2 && Text.size() == PairingLength + 1)
        {
            continue;
        }
        if (std::string_view(PairingAlphabet).find(Upper) == std::string_view::npos || Code.size() == PairingLength)
        {
            return {};
        }
        Code += Upper;
    }
    // Both "k7q29xpm" and "k7q2-9xpm" come out as "K7Q2-9XPM"; fewer than eight characters give an
    // empty string.
    return Code.size() == PairingLength ? Code.substr(0, 4) + "-" + Code.substr(4) : std::string();
}
