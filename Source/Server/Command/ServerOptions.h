// The command line of ptl-server: a subcommand and its options.
//
//   ptl-server init [--database FILE | --postgres CONNECTION] [--listen HOST:PORT]
//   ptl-server add-parent EMAIL [--family f_N | --new-family NAME] [store options]
//   ptl-server serve [store options] [--listen HOST:PORT] [--trusted-clock device] [--tls-cert FILE --tls-key FILE]
//   ptl-server hash-pin
//   ptl-server COMMAND --help
#pragma once

#include "Store/StoreTarget.h"

#include <optional>
#include <string>
#include <vector>

enum class EServerCommand
{
    Help,
    Init,
    AddParent,
    Serve,
    HashPin,
};

struct FServerOptions
{
    EServerCommand Command = EServerCommand::Help;
    bool bHelp = false;
    FStoreOptions Store;
    std::string ListenHost = "127.0.0.1";
    int ListenPort = 8470;
    bool bTrustDeviceClock = false;
    std::string TlsCertificate;
    std::string TlsKey;
    std::string Email;
    std::string Family;
    std::string NewFamily;
};

// Unset, with a message in OutError, for a command line that does not read.
std::optional<FServerOptions> ParseServerOptions(const std::vector<std::string>& Arguments, std::string& OutError);
// The usage of one command, or of all for Help.
std::string ServerUsage(EServerCommand Command);
