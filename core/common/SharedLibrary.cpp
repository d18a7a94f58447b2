#include "core/common/SharedLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace orvane {

// Asked of the program itself, because a dlopen of a bare name follows the
// run path of the code that calls it, and a sanitizer's interceptor stands
// between.
std::vector<std::filesystem::path> SharedLibrary::searchPath()
{
    std::vector<std::filesystem::path> folders;
    void* program = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (!program || ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return folders;
    std::vector<char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, info) != 0 || ::dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return folders;
    for (unsigned i = 0; i < info->dls_cnt; ++i)
        folders.emplace_back(info->dls_serpath[i].dls_name);
    return folders;
}

SharedLibrary::SharedLibrary(std::string name)
    : name_(std::move(name))
{
}

bool SharedLibrary::open()
{
    std::call_once(once_, [this] {
        // Its symbols stay its own: nothing later resolves through them.
        for (const auto& folder : searchPath()) {
            std::error_code error;
            const auto path = folder / name_;
            if (std::filesystem::exists(path, error) && (handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)))
                return;
        }
        handle_ = ::dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = ::dlerror();
            failure_ = why ? why : name_ + ": cannot be opened";
        }
    });
    return handle_ != nullptr;
}

const std::string& SharedLibrary::failure()
{
    open();
    return failure_;
}

void* SharedLibrary::symbol(const char* name)
{
    if (!open())
        return nullptr;
    void* found = ::dlsym(handle_, name);
    if (!found) {
        std::lock_guard lock(mutex_);
        if (lacking_.empty())
            lacking_ = name;
    }
    return found;
}

std::string SharedLibrary::problem()
{
    if (!open())
        return failure_;
    std::lock_guard lock(mutex_);
    return lacking_.empty() ? std::string() : name_ + " lacks " + lacking_;
}

} // namespace orvane
