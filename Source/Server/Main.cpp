// ptl-server: the family server (Command/ServerOptions.h lists its commands).
#include "Command/ServerCommands.h"

int main(int ArgumentCount, char** Arguments)
{
    return RunServerCommand(std::vector<std::string>(Arguments + 1, Arguments + ArgumentCount));
}
