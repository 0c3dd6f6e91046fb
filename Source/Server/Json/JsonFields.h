// FJsonFields: reads one JSON object of a request body strictly: each field is asked for with its
// type and range, a wrong one records an error naming it ("increments[2].seconds"), and Finish()
// refuses any field nobody asked for. Only the first error is kept; reading on after it is harmless.
//
//   FJsonFields Fields(Body);
//   const auto Minutes = Fields.Int("minutes", 1, 240);
//   const auto Note = Fields.Text("note", 0, 200, EPresence::Optional);
//   if (!Fields.Finish()) return FApiResponse::FromError(Fields.GetError());
#pragma once

#include "Http/ApiResponse.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

enum class EPresence
{
    Required,
    Optional,
};

// A field that may be absent, null (cleared) or a value: for edits, where absent keeps what is set.
template <typename T> struct TNullableField
{
    bool bPresent = false;
    std::optional<T> Value;
};

// The body as one JSON object; empty text is {}. Malformed JSON (invalid UTF-8 included) and any
// other top-level value are an error naming "body".
std::optional<nlohmann::json> ParseJsonObject(const std::string& Body, FApiError& OutError);

class FJsonFields
{
public:
    // Prefix names the object in messages ("increments[0]"); empty for the body itself.
    explicit FJsonFields(const nlohmann::json& InObject, std::string InPrefix = {});

    std::optional<int64_t> Int(const char* Name, int64_t Min, int64_t Max, EPresence Presence = EPresence::Required);
    TNullableField<int64_t> NullableInt(const char* Name, int64_t Min, int64_t Max);
    std::optional<double> Number(const char* Name, double Min, double Max, EPresence Presence = EPresence::Required);
    std::optional<bool> Bool(const char* Name, EPresence Presence = EPresence::Required);
    // Counted in code points; control characters are refused, as in any name or note.
    std::optional<std::string> Text(const char* Name, size_t MinLength, size_t MaxLength,
                                    EPresence Presence = EPresence::Required);
    // An array of at most MaxItems entries, or an object; null when absent (Optional) or wrong.
    const nlohmann::json* Array(const char* Name, size_t MaxItems, EPresence Presence = EPresence::Required);
    const nlohmann::json* Object(const char* Name, EPresence Presence = EPresence::Required);
    // A field named here is an error whatever it holds ("a device cannot change settings").
    void Forbid(const char* Name, const char* Why);

    // Records an error of the caller's own about a field ("windows.Monday").
    void Fail(const std::string& Field, const std::string& Message);
    // Takes a nested object's first error as this object's, unless one came first.
    void TakeError(const FApiError& Nested);
    std::string FieldName(const std::string& Name) const;

    // Refuses the fields not asked for; true when nothing failed.
    bool Finish();
    bool HasFailed() const { return bFailed; }
    const FApiError& GetError() const { return Error; }

private:
    const nlohmann::json* Find(const char* Name, EPresence Presence);

    const nlohmann::json& Object_;
    std::string Prefix;
    std::set<std::string> Asked;
    bool bFailed = false;
    FApiError Error;
};

// Code points in valid UTF-8 (nlohmann's parser has already refused invalid text), and whether any is
// a control character.
size_t CountCodePoints(const std::string& Text);
bool HasControlCharacter(const std::string& Text);
