// driftgame: the desktop executable.
#include <cstdio>

#include "desktop/CommandLine.h"
#include "desktop/DesktopHost.h"

#ifndef DRIFT_DEFAULT_DATA_DIR
#define DRIFT_DEFAULT_DATA_DIR "data"
#endif

int main(int argc, char** argv) {
    CommandLine options(DRIFT_DEFAULT_DATA_DIR);
    if (!options.parse(argc, argv)) {
        std::fprintf(stderr, "driftgame: %s\n%s", options.error().c_str(), CommandLine::usage("driftgame").c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::usage("driftgame").c_str(), stdout);
        return 0;
    }
    DesktopHost host(options);
    return host.run();
}
