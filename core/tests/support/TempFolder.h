#pragma once

// A fresh folder for one test, removed with everything in it at the end.
// Made under $ORVANE_TEST_TMP when set (the build's test-tmp), else the
// system's temporary folder.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvane::test {

class TempFolder {
public:
    TempFolder()
    {
        std::filesystem::path base;
        if (const char* root = std::getenv("ORVANE_TEST_TMP"); root && *root)
            base = root;
        else
            base = std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "orvane-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed in " + base.string());
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace orvane::test
