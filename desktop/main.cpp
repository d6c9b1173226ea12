// driftgame: the desktop executable.
#include <cstdio>

#include <malloc.h>

#include "desktop/CommandLine.h"
#include "desktop/DesktopHost.h"

#ifndef DRIFT_DEFAULT_DATA_DIR
#define DRIFT_DEFAULT_DATA_DIR "data"
#endif

int main(int argc, char** argv) {
    // Decoded sheets and the GL driver's texture copies are megabytes each and come and go
    // with the screens. glibc would raise its mmap threshold past them after the first one is
    // freed and then keep their memory in the heap; a fixed threshold hands it back at once.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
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
