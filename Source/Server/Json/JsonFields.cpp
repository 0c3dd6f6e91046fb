/*
 * Reads request bodies strictly and gathers what is wrong with them into one FApiError.
 * ParseJsonObject turns the text into an object, and an FJsonFields over it then hands out typed,
 * range-checked values. Each getter goes through Find, which notes the name in Asked, and reports
 * trouble through Fail, which keeps the first error. Finish comes last and compares the object's
 * keys with Asked, so an unread field is an error too.
 */
#include "Json/JsonFields.h"

#include <cmath>

std::optional<nlohmann::json> ParseJsonObject(const std::string& Body, FApiError& OutError)
{
    if (Body.empty())
    {
        return nlohmann::json::object();
    }
    // The last argument turns exceptions off: malformed text gives a discarded value instead.
    nlohmann::json Parsed = nlohmann::json::parse(Body, nullptr, false);
    if (Parsed.is_discarded())
    {
        OutError = FApiError{400, "the body is not valid JSON (UTF-8)", "body"};
        return std::nullopt;
    }
    if (!Parsed.is_object())
    {
        OutError = FApiError{400, "the body must be a JSON object", "body"};
        return std::nullopt;
    }
    return Parsed;
}

size_t CountCodePoints(const std::string& Text)
{
    size_t Count = 0;
    for (const char Byte : Text)
    {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9: C3
        // counts, A9 does not, so the length is 1.
        Count += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
    }
    return Count;
}

bool HasControlCharacter(const std::string& Text)
{
    for (const char Byte : Text)
    {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters below 0x20 without this cast.
        const unsigned char Unit = static_cast<unsigned char>(Byte);
        if (Unit < 0x20 || Unit == 0x7F)
        {
            return true;
        }
    }
    return false;
}

// Only a reference to the object is kept, so the JSON must outlive this reader and the pointers
// that Array and Object return.
FJsonFields::FJsonFields(const nlohmann::json& InObject, std::string InPrefix)
    : Object_(InObject), Prefix(std::move(InPrefix))
{
    if (!Object_.is_object())
    {
        Fail("", "must be a JSON object");
    }
}

// With prefix "budgets", "Monday" becomes "budgets.Monday" and an empty name gives "budgets";
// without a prefix they give "Monday" and "body".
std::string FJsonFields::FieldName(const std::string& Name) const
{
    if (Prefix.empty())
    {
        return Name.empty() ? "body" : Name;
    }
    return Name.empty() ? Prefix : Prefix + "." + Name;
}

void FJsonFields::Fail(const std::string& Field, const std::string& Message)
{
    if (bFailed)
    {
        return;
    }
    bFailed = true;
    Error = FApiError{400, FieldName(Field) + " " + Message, FieldName(Field)};
}

void FJsonFields::TakeError(const FApiError& Nested)
{
    if (!bFailed)
    {
        bFailed = true;
        Error = Nested;
    }
}

const nlohmann::json* FJsonFields::Find(const char* Name, EPresence Presence)
{
    // Noted before the lookup and the type checks, so a field that is absent or wrong still counts
    // as known in Finish.
    Asked.insert(Name);
    if (!Object_.is_object())
    {
        return nullptr;
    }
    const auto Found = Object_.find(Name);
    if (Found == Object_.end())
    {
        if (Presence == EPresence::Required)
        {
            Fail(Name, "is missing");
        }
        return nullptr;
    }
    // A JSON null counts as found. The typed getters then refuse it as the wrong type, even for an
    // Optional field; NullableInt is the one that accepts it.
    return &*Found;
}

std::optional<int64_t> FJsonFields::Int(const char* Name, int64_t Min, int64_t Max, EPresence Presence)
{
    const nlohmann::json* Value = Find(Name, Presence);
    if (!Value)
    {
        return std::nullopt;
    }
    // The number's written form decides: 3 passes, while 3.0 is parsed as floating point and
    // refused.
    if (!Value->is_number_integer())
    {
        Fail(Name, "must be a whole number");
        return std::nullopt;
    }
    // nlohmann keeps a number without a sign as unsigned, which may not fit an int64_t.
    const bool bUnsigned = Value->is_number_unsigned();
    // Unsigned values are compared as uint64_t: 18446744073709551615 read as int64_t would be -1
    // and could slip under Max. Max must not be negative, since it is cast to unsigned here. A Min
    // of 0 or less needs no check on this branch.
    if (bUnsigned ? Value->get<uint64_t>() > static_cast<uint64_t>(Max) ||
                        (Min > 0 && Value->get<uint64_t>() < static_cast<uint64_t>(Min))
                  : (Value->get<int64_t>() < Min || Value->get<int64_t>() > Max))
    {
        Fail(Name, "must be " + std::to_string(Min) + " to " + std::to_string(Max));
        return std::nullopt;
    }
    return Value->get<int64_t>();
}

// Three outcomes for the caller: an absent field leaves bPresent false, null gives bPresent
// without a Value, and 30 gives bPresent with 30.
TNullableField<int64_t> FJsonFields::NullableInt(const char* Name, int64_t Min, int64_t Max)
{
    const nlohmann::json* Value = Find(Name, EPresence::Optional);
    TNullableField<int64_t> Field;
    Field.bPresent = Value != nullptr;
    if (Value && !Value->is_null())
    {
        Asked.erase(Name);
        Field.Value = Int(Name, Min, Max);
        // A wrong value has recorded its error by now and is reported as absent, so that it cannot
        // be taken for a null that clears the setting.
        Field.bPresent = Field.Value.has_value();
    }
    return Field;
}

std::optional<double> FJsonFields::Number(const char* Name, double Min, double Max, EPresence Presence)
{
    const nlohmann::json* Value = Find(Name, Presence);
    if (!Value)
    {
        return std::nullopt;
    }
    if (!Value->is_number())
    {
        Fail(Name, "must be a number");
        return std::nullopt;
    }
    const double Number = Value->get<double>();
    // NaN has to be caught by isfinite, as both range comparisons are false for it.
    if (!std::isfinite(Number) || Number < Min || Number > Max)
    {
        Fail(Name, "is out of range");
        return std::nullopt;
    }
    return Number;
}

std::optional<bool> FJsonFields::Bool(const char* Name, EPresence Presence)
{
    const nlohmann::json* Value = Find(Name, Presence);
    if (!Value)
    {
        return std::nullopt;
    }
    if (!Value->is_boolean())
    {
        Fail(Name, "must be true or false");
        return std::nullopt;
    }
    return Value->get<bool>();
}

std::optional<std::string> FJsonFields::Text(const char* Name, size_t MinLength, size_t MaxLength, EPresence Presence)
{
    const nlohmann::json* Value = Find(Name, Presence);
    if (!Value)
    {
        return std::nullopt;
    }
    if (!Value->is_string())
    {
        Fail(Name, "must be a string");
        return std::nullopt;
    }
    const std::string& Text = Value->get_ref<const std::string&>();
    const size_t Length = CountCodePoints(Text);
    if (Length < MinLength || Length > MaxLength)
    {
        Fail(Name, "must be " + std::to_string(MinLength) + " to " + std::to_string(MaxLength) + " characters");
        return std::nullopt;
    }
    if (HasControlCharacter(Text))
    {
        Fail(Name, "must not hold control characters");
        return std::nullopt;
    }
    return Text;
}

// Null means absent or wrong alike; HasFailed or Finish tells the two apart.
const nlohmann::json* FJsonFields::Array(const char* Name, size_t MaxItems, EPresence Presence)
{
    const nlohmann::json* Value = Find(Name, Presence);
    if (Value && !Value->is_array())
    {
        Fail(Name, "must be an array");
        return nullptr;
    }
    if (Value && Value->size() > MaxItems)
    {
        Fail(Name, "may hold at most " + std::to_string(MaxItems) + " entries");
        return nullptr;
    }
    return Value;
}

const nlohmann::json* FJsonFields::Object(const char* Name, EPresence Presence)
{
    const nlohmann::json* Value = Find(Name, Presence);
    if (Value && !Value->is_object())
    {
        Fail(Name, "must be an object");
        return nullptr;
    }
    return Value;
}

// Call this before Finish, which would otherwise report the field as unknown and keep Why from
// being recorded.
void FJsonFields::Forbid(const char* Name, const char* Why)
{
    if (Object_.is_object() && Object_.contains(Name))
    {
        Asked.insert(Name);
        Fail(Name, Why);
    }
}

// Call it once all fields have been read, because a field read later would be refused here as
// unknown. One unknown field is enough, since later errors are dropped anyway.
bool FJsonFields::Finish()
{
    if (Object_.is_object())
    {
        for (const auto& Item : Object_.items())
        {
            if (!Asked.count(Item.key()))
            {
                Fail(Item.key(), "is not a known field");
                break;
            }
        }
    }
    return !bFailed;
}
