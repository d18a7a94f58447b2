#pragma once

// A shared library that the program opens only when it first needs it, so
// that a process that never uses it never maps it (a library and everything
// it depends on costs resident memory from the moment it is loaded). Found as
// the program's own libraries are: through the program's run path, then the
// system's folders. Once opened it stays for the life of the process. Safe to
// use from any thread.

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace orvane {

class SharedLibrary {
public:
    // `name` is the library's file name ("libexample.so").
    explicit SharedLibrary(std::string name);
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library on the first call; whether it is open. A library
    // that could not be opened is not tried again.
    bool open();
    // The loader's words when it could not be opened; empty otherwise.
    const std::string& failure();
    // The address of an exported symbol; nullptr when the library is not
    // open or lacks it (the first one it lacks is remembered for `problem`).
    void* symbol(const char* name);
    // A function of the library as a pointer of its type.
    template <typename Function>
    Function* function(const char* name)
    {
        return reinterpret_cast<Function*>(symbol(name));
    }
    // Why the functions asked for cannot all be used: the loader's words, or
    // the first symbol the library lacks; empty when they can.
    std::string problem();

    const std::string& name() const { return name_; }

    // The folders the loader searches for the program's own libraries, in
    // its order: the program's run path, the environment's, the system's.
    static std::vector<std::filesystem::path> searchPath();

private:
    std::string name_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string failure_;
    std::mutex mutex_;
    std::string lacking_;
};

} // namespace orvane
