/*
 * Writes each log line as UTF-8 to a stdio stream, and does nothing while the stream is null.
 * FormatLine builds the text that Serialize then writes in one call.
 */
#include "Logging/OutputDeviceTerminal.h"

FString FOutputDeviceTerminal::FormatLine(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    const TCHAR* const Message = Text ? Text : TEXT("");
    if (Category.IsNone())
    {
        return FString(Message);
    }
    const TCHAR* const CategoryName = Category.GetPlainText();
    // Ordinary levels leave out the verbosity: category LogNet with text "lost" gives "LogNet:
    // lost". Other levels put their name between the two.
    if (Verbosity == ELogVerbosity::Log || Verbosity == ELogVerbosity::Display)
    {
        return FString::Printf(TEXT("%s: %s"), CategoryName, Message);
    }
    return FString::Printf(TEXT("%s: %s: %s"), CategoryName, ELogVerbosity::ToString(Verbosity), Message);
}

void FOutputDeviceTerminal::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    if (!Stream)
    {
        return;
    }
    FString Line = FormatLine(Text, Verbosity, Category);
    Line.AppendChar(TEXT('\n'));
    const FUtf8String Bytes = Line.ToUtf8();
    std::fwrite(Bytes.Get(), 1, static_cast<SIZE_T>(Bytes.Len()), Stream);
    // Relies on the more serious levels having the lower values. These lines leave the stdio
    // buffer at once, in case the process dies soon after.
    if (Verbosity <= ELogVerbosity::Warning)
    {
        std::fflush(Stream);
    }
}

void FOutputDeviceTerminal::Flush()
{
    if (Stream)
    {
        std::fflush(Stream);
    }
}
