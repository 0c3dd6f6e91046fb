/*
 * Reads one line of standard input, and on a terminal reads it twice with echo off and compares
 * the two. Prompts and messages go to standard error, so standard output carries only what the
 * calling command prints.
 */
#include "Command/SecretInput.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace
{
std::optional<std::string> ReadLine()
{
    std::string Line;
    if (!std::getline(std::cin, Line))
    {
        return std::nullopt;
    }
    // Input with CRLF line ends leaves the carriage return in the line, where it would become part
    // of the secret.
    if (!Line.empty() && Line.back() == '\r')
    {
        Line.pop_back();
    }
    return Line;
}

std::optional<std::string> ReadHidden(const char* Prompt)
{
    std::fprintf(stderr, "%s", Prompt);
    std::fflush(stderr);
    termios Saved{};
    tcgetattr(STDIN_FILENO, &Saved);
    termios Hidden = Saved;
    Hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &Hidden);
    std::optional<std::string> Line = ReadLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
    // The typed Enter was not echoed either, so the cursor is moved on here.
    std::fprintf(stderr, "\n");
    return Line;
}
} // namespace

std::optional<std::string> ReadSecret(const char* Prompt)
{
    if (!isatty(STDIN_FILENO))
    {
        return ReadLine();
    }
    std::optional<std::string> First = ReadHidden(Prompt);
    std::optional<std::string> Again = ReadHidden("Again: ");
    if (!First || !Again || *First != *Again)
    {
        std::fprintf(stderr, "The two entries differ.\n");
        return std::nullopt;
    }
    return First;
}
