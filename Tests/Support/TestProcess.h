// What several test binaries need of their own process: the folder they run from (the build's bin
// folder, where every library and program lies), the path of a module library there, whether one is
// still mapped, child processes that run part of a test and a gate that starts them, and the output of a shell command.
#pragma once

#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline std::string BinFolder()
{
    char Buffer[4096] = {};
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
    const std::string Path(Buffer, Length > 0 ? size_t(Length) : 0);
    return Path.substr(0, Path.rfind('/'));
}

inline std::string ModuleLibraryPath(const char* Name)
{
    return BinFolder() + "/lib" + Name + ".so";
}

// Asks without loading: null from RTLD_NOLOAD means the library is really gone.
inline bool IsLibraryMapped(const char* Name)
{
    void* Handle = dlopen(ModuleLibraryPath(Name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (Handle)
    {
        dlclose(Handle);
    }
    return Handle != nullptr;
}

// Runs Body in a child process, which exits with Body's answer and never returns here; -1 when no
// child could be made.
inline pid_t ForkChild(const std::function<int()>& Body)
{
    const pid_t Child = fork();
    if (Child == 0)
    {
        _exit(Body());
    }
    return Child;
}

// Holds forked children back until the parent lets them go, so that what they do overlaps with the
// parent's (or each other's) work. Make it before forking; a child calls Wait, the parent Open.
class FStartGate
{
public:
    FStartGate()
    {
        if (pipe(Ends) != 0)
        {
            Ends[0] = Ends[1] = -1;
        }
    }
    FStartGate(const FStartGate&) = delete;
    FStartGate& operator=(const FStartGate&) = delete;
    ~FStartGate()
    {
        Close(Ends[0]);
        Close(Ends[1]);
    }

    bool IsReady() const { return Ends[0] >= 0; }
    // In a child: false when the parent went away without opening.
    bool Wait()
    {
        Close(Ends[1]);
        char Byte = 0;
        return read(Ends[0], &Byte, 1) == 1;
    }
    // In the parent: lets NumChildren waiting children go.
    bool Open(int NumChildren)
    {
        Close(Ends[0]);
        bool bWritten = true;
        for (int Child = 0; Child < NumChildren; ++Child)
        {
            bWritten = write(Ends[1], "g", 1) == 1 && bWritten;
        }
        Close(Ends[1]);
        return bWritten;
    }

private:
    static void Close(int& End)
    {
        if (End >= 0)
        {
            close(End);
            End = -1;
        }
    }
    int Ends[2];
};

// The child's exit status, or minus the signal that ended it.
inline int WaitChild(pid_t Child)
{
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -WTERMSIG(Status);
}

// The command's standard output; its exit status (-1 when it did not exit normally) if asked for.
inline std::string RunCommand(const std::string& Command, int* OutExitStatus = nullptr)
{
    std::string Output;
    int Status = -1;
    if (FILE* Pipe = popen(Command.c_str(), "r"))
    {
        char Chunk[4096];
        while (size_t Read = fread(Chunk, 1, sizeof(Chunk), Pipe))
        {
            Output.append(Chunk, Read);
        }
        const int Raw = pclose(Pipe);
        Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
    }
    if (OutExitStatus)
    {
        *OutExitStatus = Status;
    }
    return Output;
}
