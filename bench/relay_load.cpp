// Relay capacity: one driftrelay and a load generator on 127.0.0.1. Every room is a matched
// pair whose two sides each send the 33-byte motion sample 60 times a second and a reliable
// count once a second, as a race does. The rooms grow step by step; each step reports the
// forwarded messages per second, the p50/p99 forwarding latency (send to receipt, through
// the relay) and the relay's CPU, and the last line gives the number of rooms one relay core
// holds with p99 under 5 ms. A ping-pong between two idle clients first gives the relay's
// round-trip time.
//   bench_relay_load [--seconds S per step] [--max-rooms N]
#include <enet/enet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "relay/RelayProtocol.h"
#include "support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

uint64_t nowNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The relay's CPU seconds so far (user + system).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state … cmajflt
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// A motion sample carrying its send time in its first eight bytes of payload.
std::vector<uint8_t> stampedMotion(uint64_t ns) {
    std::vector<uint8_t> m(33, 0);
    m[0] = 1;
    std::memcpy(&m[1], &ns, sizeof ns);
    return m;
}

// One generator thread: its own ENet host and its share of the clients.
class Worker {
public:
    Worker(uint16_t port, int index) : port_(port), index_(index) {
        host_ = enet_host_create(nullptr, 4000, RelayProtocol::kChannelCount, 0, 0);
    }
    ~Worker() {
        stop();
        if (host_) enet_host_destroy(host_);
    }

    // Adds clients (run from the main thread before start / between steps while stopped).
    void addClients(int n) {
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port_;
        for (int i = 0; i < n; ++i) {
            Client c;
            c.peer = enet_host_connect(host_, &address, RelayProtocol::kChannelCount, 0);
            c.id = "load-" + std::to_string(index_) + "-" + std::to_string(clients_.size());
            c.phase = static_cast<int>(clients_.size() % 16);
            if (!c.peer) continue;
            c.peer->data = reinterpret_cast<void*>(clients_.size() + 1);  // index + 1
            clients_.push_back(c);
        }
    }
    int matched() const { return matched_.load(); }
    int size() const { return static_cast<int>(clients_.size()); }

    void start() {
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    // Latencies (µs) and counts since the last call.
    void take(std::vector<uint32_t>& latencies, uint64_t& received, uint64_t& sent) {
        std::lock_guard<std::mutex> lock(mutex_);
        latencies.insert(latencies.end(), latencies_.begin(), latencies_.end());
        latencies_.clear();
        received += received_;
        sent += sent_;
        received_ = sent_ = 0;
    }
    void setSending(bool sending) { sending_ = sending; }

private:
    struct Client {
        ENetPeer* peer = nullptr;
        std::string id;
        int phase = 0;
        bool welcomed = false;
        bool inRoom = false;
    };

    void send(ENetPeer* peer, uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer, channel, p) != 0) enet_packet_destroy(p);
    }

    void run() {
        const auto tick = std::chrono::microseconds(16667 / 16);  // one slice of the 60 Hz frame
        auto next = Clock::now();
        uint64_t slice = 0;
        std::vector<uint32_t> local;
        uint64_t received = 0, sent = 0;
        while (running_) {
            // Wait on the socket until the next slice is due, so receipt times are exact.
            const auto now = Clock::now();
            if (now < next) {
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
                ENetEvent e;
                if (enet_host_service(host_, &e, static_cast<uint32_t>(wait)) > 0) {
                    handle(e, local, received);
                    do {
                        while (enet_host_check_events(host_, &e) > 0) handle(e, local, received);
                    } while (enet_host_service(host_, nullptr, 0) > 0);
                    while (enet_host_check_events(host_, &e) > 0) handle(e, local, received);
                }
                continue;
            }
            if (sending_) {
                const int phase = static_cast<int>(slice % 16);
                const bool countFrame = (slice / 16) % 60 == 0;
                for (Client& c : clients_) {
                    if (!c.inRoom || c.phase != phase) continue;
                    send(c.peer, RelayProtocol::kUnreliableChannel, stampedMotion(nowNs()), false);
                    ++sent;
                    if (countFrame) {
                        send(c.peer, RelayProtocol::kReliableChannel, {7, 0, 0, 0, 1}, true);
                        ++sent;
                    }
                }
            }
            enet_host_flush(host_);
            ++slice;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                latencies_.insert(latencies_.end(), local.begin(), local.end());
                received_ += received;
                sent_ += sent;
            }
            local.clear();
            received = sent = 0;
            next += tick;
            if (Clock::now() > next + std::chrono::milliseconds(50)) next = Clock::now();  // fell behind
        }
    }

    void handle(const ENetEvent& e, std::vector<uint32_t>& local, uint64_t& received) {
        const auto slot = reinterpret_cast<size_t>(e.peer->data);
        Client* c = slot > 0 && slot <= clients_.size() ? &clients_[slot - 1] : nullptr;
        if (e.type == ENET_EVENT_TYPE_CONNECT && c) {
            send(e.peer, RelayProtocol::kControlChannel, RelayProtocol::encodeHello({c->id, c->id}), true);
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            const uint8_t* d = e.packet->data;
            const size_t n = e.packet->dataLength;
            if (e.channelID == RelayProtocol::kControlChannel && c && n > 0) {
                if (d[0] == RelayProtocol::kWelcome) {
                    c->welcomed = true;
                    send(e.peer, RelayProtocol::kControlChannel, {RelayProtocol::kQuickMatch}, true);
                } else if (d[0] == RelayProtocol::kMatched && !c->inRoom) {
                    c->inRoom = true;
                    ++matched_;
                }
            } else if (e.channelID != RelayProtocol::kControlChannel) {
                ++received;
                std::string sender;
                const uint8_t* body = nullptr;
                size_t size = 0;
                if (RelayProtocol::splitForwarded(d, n, sender, body, size) && size == 33 && body[0] == 1) {
                    uint64_t sentNs = 0;
                    std::memcpy(&sentNs, body + 1, sizeof sentNs);
                    local.push_back(static_cast<uint32_t>(std::min<uint64_t>((nowNs() - sentNs) / 1000, 1u << 31)));
                }
            }
            enet_packet_destroy(e.packet);
        }
    }

    uint16_t port_;
    int index_;
    ENetHost* host_ = nullptr;
    std::vector<Client> clients_;
    std::atomic<bool> running_{false};
    std::atomic<bool> sending_{false};
    std::atomic<int> matched_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<uint32_t> latencies_;
    uint64_t received_ = 0, sent_ = 0;
};

uint32_t percentile(std::vector<uint32_t>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Idle round trip: a sends to b through the relay, b answers at once.
void roundTrip(uint16_t port) {
    ENetHost* host = enet_host_create(nullptr, 2, RelayProtocol::kChannelCount, 0, 0);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetPeer* peers[2] = {enet_host_connect(host, &address, RelayProtocol::kChannelCount, 0),
                          enet_host_connect(host, &address, RelayProtocol::kChannelCount, 0)};
    int matched = 0;
    auto sendTo = [](ENetPeer* p, uint8_t ch, const std::vector<uint8_t>& b) {
        ENetPacket* pk = enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(p, ch, pk) != 0) enet_packet_destroy(pk);
    };
    std::vector<uint32_t> rtts;
    uint64_t sentAt = 0;
    const auto until = Clock::now() + std::chrono::seconds(20);
    // One ping every 15 ms keeps both sides under the relay's rate limit.
    auto nextPing = Clock::now();
    bool waiting = false;
    while (rtts.size() < 400 && Clock::now() < until) {
        if (matched == 2 && !waiting && Clock::now() >= nextPing) {
            sentAt = nowNs();
            sendTo(peers[0], 1, {4, 1});
            enet_host_flush(host);
            waiting = true;
            nextPing = Clock::now() + std::chrono::milliseconds(15);
        }
        ENetEvent e;
        if (enet_host_service(host, &e, 1) <= 0) continue;
        const int side = e.peer == peers[0] ? 0 : 1;
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            sendTo(e.peer, 0, RelayProtocol::encodeHello({"rtt-" + std::to_string(side), "rtt"}));
            sendTo(e.peer, 0, {RelayProtocol::kQuickMatch});
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            if (e.channelID == 0 && e.packet->data[0] == RelayProtocol::kMatched) {
                ++matched;
            } else if (e.channelID == 1 && side == 1) {
                sendTo(peers[1], 1, {4, 2});
            } else if (e.channelID == 1 && side == 0) {
                const uint64_t now = nowNs();
                rtts.push_back(static_cast<uint32_t>((now - sentAt) / 1000));
                waiting = false;
            }
            enet_packet_destroy(e.packet);
        }
        enet_host_flush(host);
    }
    const size_t n = rtts.size();
    const uint32_t p50 = percentile(rtts, 0.5), p99 = percentile(rtts, 0.99);
    std::printf("round trip (reliable, idle relay, %zu samples): p50 %.3f ms, p99 %.3f ms\n", n, p50 / 1000.0,
                p99 / 1000.0);
    enet_host_destroy(host);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 4;
    int maxRooms = 1900;  // the relay takes 4000 peers
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--max-rooms")) maxRooms = std::max(1, std::atoi(argv[i + 1]));
    }
    if (enet_initialize() != 0) return 1;
    ChildProcess relay({DRIFT_BINARY_DIR "/driftrelay", "--port", "0"});
    std::string line;
    if (!relay.waitForLine("driftrelay: listening on ", line, 10000)) {
        std::fprintf(stderr, "relay_load: driftrelay did not start\n");
        return 1;
    }
    const uint16_t port = static_cast<uint16_t>(std::atoi(line.substr(line.rfind(':') + 1).c_str()));
    roundTrip(port);

    const int workers = 4;
    std::vector<std::unique_ptr<Worker>> pool;
    for (int w = 0; w < workers; ++w) pool.push_back(std::make_unique<Worker>(port, w));
    for (auto& w : pool) w->start();
    std::printf("%6s %12s %7s %10s %10s %10s %14s\n", "rooms", "forwarded/s", "lost", "p50 ms", "p99 ms",
                "relay CPU", "CPU/100 rooms");
    int held = 0;
    const int steps[] = {10, 50, 100, 250, 500, 600, 750, 1000, 1250, 1500, 1750, 1900};
    int clients = 0;
    for (int rooms : steps) {
        if (rooms > maxRooms) break;
        // Both sides of every new room, spread over the workers (stopped while ENet peers are added).
        for (auto& w : pool) w->stop();
        const int add = 2 * rooms - clients;
        for (int i = 0; i < add; ++i) pool[static_cast<size_t>(i % workers)]->addClients(1);
        clients = 2 * rooms;
        for (auto& w : pool) w->start();
        const auto until = Clock::now() + std::chrono::seconds(30);
        auto matched = [&] {
            int m = 0;
            for (auto& w : pool) m += w->matched();
            return m;
        };
        while (matched() < clients && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (matched() < clients) {
            std::printf("only %d of %d clients matched; stopping\n", matched(), clients);
            break;
        }
        for (auto& w : pool) w->setSending(true);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // settle
        std::vector<uint32_t> latencies;
        uint64_t received = 0, sent = 0;
        for (auto& w : pool) w->take(latencies, received, sent);
        latencies.clear();
        received = sent = 0;
        const double cpu0 = cpuSeconds(relay.pid());
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        for (auto& w : pool) w->take(latencies, received, sent);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = (cpuSeconds(relay.pid()) - cpu0) / wall;
        const double p50 = percentile(latencies, 0.5) / 1000.0, p99 = percentile(latencies, 0.99) / 1000.0;
        const double lost = sent > 0 ? 100.0 * (1.0 - double(received) / double(sent)) : 0.0;
        std::printf("%6d %12.0f %6.1f%% %10.3f %10.3f %9.0f%% %13.1f%%\n", rooms, received / wall, std::max(0.0, lost),
                    p50, p99, cpu * 100, cpu * 100 * 100 / rooms);
        std::fflush(stdout);
        // The generator must keep up with the pace, or the step says nothing about the relay.
        const double expected = clients * 61.0 * wall;
        if (sent < 0.9 * expected) {
            std::printf("the load generator fell behind (%.0f of %.0f messages sent); stopping\n", double(sent),
                        expected);
            break;
        }
        // The count is the largest step under 5 ms with the core not yet full; a shared machine
        // makes single steps noisy, so the run goes on until the latency is plainly gone.
        if (p99 < 5.0 && cpu <= 0.98) held = rooms;
        if (p99 >= 20.0 || cpu > 0.98) break;
        for (auto& w : pool) w->setSending(false);
    }
    for (auto& w : pool) w->stop();
    std::printf("relay_load: one relay core holds %d rooms with p99 under 5 ms\n", held);
    return 0;
}
