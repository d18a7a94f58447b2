// A program whose entry is the tools' door and nothing else: a launch the
// tools do not take ends with 42, standing for the normal start-up.

#include <cstdio>

#include "app/tools/launch/ToolLaunch.h"

int main(int argc, char** argv)
{
    if (auto code = orvane::CLITools::runIfRequested(argc, argv))
        return *code;
    return 42;
}
