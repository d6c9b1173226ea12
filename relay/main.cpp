// driftrelay: the room server two game processes meet on.
//   driftrelay --port P [--bind ADDR]
// Prints "driftrelay: listening on ADDR:PORT" once bound (--port 0 takes a free port) and
// serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "relay/RelayProtocol.h"
#include "relay/RelayServer.h"

namespace {

// The one thing the signal handler touches; this type may be written from a handler, and volatile
// makes the loop read it afresh.
volatile std::sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

int usage() {
    std::fprintf(stderr, "usage: driftrelay --port P [--bind ADDR]   (default bind 127.0.0.1, port %u)\n",
                 RelayProtocol::kDefaultPort);
    return 2;
}

}  // namespace

// Exits with 2 for bad arguments, 1 when ENet or the socket cannot start, and 0 after a signalled
// stop.
int main(int argc, char** argv) {
    RelayConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value falls through to the usage message.
        if ((arg == "--port" || arg == "--bind") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--bind") {
                config.bindAddress = value;
                continue;
            }
            char* end = nullptr;
            const unsigned long port = std::strtoul(value.c_str(), &end, 10);
            // The end pointer must reach the terminator, so "80x" is refused, and so is 70000 as
            // out of range. Zero is let through.
            if (value.empty() || value[0] == '-' || *end != '\0' || port > 65535) return usage();
            config.port = static_cast<uint16_t>(port);
        } else {
            return usage();
        }
    }
    if (enet_initialize() != 0) {
        std::fprintf(stderr, "driftrelay: ENet failed to start\n");
        return 1;
    }
    int status = 0;
    {
        // The inner block destroys the server, and with it the ENet host, before
        // enet_deinitialize().
        RelayServer server(config);
        std::string error;
        if (!server.start(error)) {
            std::fprintf(stderr, "driftrelay: %s\n", error.c_str());
            status = 1;
        } else {
            // The loop checks the flag between calls that wait at most 50 ms, so a stop is noticed
            // soon even without traffic.
            std::signal(SIGINT, onSignal);
            std::signal(SIGTERM, onSignal);
            std::printf("driftrelay: listening on %s:%u\n", config.bindAddress.c_str(), server.port());
            // Output to a pipe is buffered, so a process waiting for this line would not see it
            // yet without the flush.
            std::fflush(stdout);
            while (!gStop) server.serviceOnce(50);
            const RelayServer::Stats& s = server.stats();
            std::printf("driftrelay: %llu rooms opened, %llu messages forwarded, %llu dropped, %llu peers dropped\n",
                        static_cast<unsigned long long>(s.roomsOpened), static_cast<unsigned long long>(s.forwarded),
                        static_cast<unsigned long long>(s.dropped), static_cast<unsigned long long>(s.peersDropped));
        }
    }
    enet_deinitialize();
    return status;
}
