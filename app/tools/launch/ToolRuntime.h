#pragma once

// What a tool run is made of in the application: the main thread's scheduler
// and dispatcher, the user's settings as a copy in memory, the keychain (read
// only), the model manager over the real engines, the language-model
// providers, the dictation's recognition step and text processing, and the
// log and error reports. Needs a Qt application object; lives on its thread.

#include <memory>

#include "app/tools/ReportTools.h"
#include "app/tools/ToolContext.h"

namespace orvane {
class DefaultsStore;
}

namespace orvane::CLITools {

class ToolRuntime {
public:
    explicit ToolRuntime(ToolConsole& console);
    ~ToolRuntime();

    ToolRuntime(const ToolRuntime&) = delete;
    ToolRuntime& operator=(const ToolRuntime&) = delete;

    ToolContext& context();
    ReportAccess& reports();
    // The settings the run started with (the user's consent among them).
    const AppSettings& settings() const;
    Scheduler& scheduler();

    // The user's defaults read into a store in memory: the file is never
    // written, moved or created, also when it does not read.
    static std::unique_ptr<DefaultsStore> readOnlyDefaults();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace orvane::CLITools
