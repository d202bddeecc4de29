#pragma once
// IPv4 sockets (Winsock and the IP helper on the original platform): owned
// descriptors, waits with a time-out, sends that never raise SIGPIPE, calls
// retried when a signal interrupts them, the adapter list and the computer
// name. Addresses and masks are 32-bit values in host byte order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

// One owned socket descriptor; closed when destroyed.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void close();

private:
    int fd_ = -1;
};

inline constexpr uint32_t kLoopback = 0x7F000001u;   // 127.0.0.1
inline constexpr uint32_t kAnyAddress = 0;           // 0.0.0.0
inline constexpr uint32_t kBroadcast = 0xFFFFFFFFu;  // 255.255.255.255

// Milliseconds and nanoseconds of the monotonic clock.
uint64_t monotonic_ms();
uint64_t monotonic_ns();

// The error of the last failed call (errno), and whether it means "try
// again later" on a non-blocking socket.
int last_error();
bool would_block(int error);

// A TCP listener with address reuse bound to address:port. On failure the
// result is invalid and *error holds the reason.
Socket tcp_listen(uint32_t address, uint16_t port, int backlog, int* error);
// The port a socket is bound to (what port 0 became).
uint16_t local_port(const Socket& s);
Socket tcp_accept(const Socket& listener);

// Resolves a host name or dotted quad with a service or port text to IPv4
// stream addresses, in the resolver's order.
struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};
std::vector<Endpoint> resolve_tcp(const std::string& host, const std::string& port);
// Starts a non-blocking connect; the socket is writable once it has ended,
// and connect_result then tells whether it worked.
Socket tcp_connect_start(const Endpoint& to);
bool connect_result(const Socket& s);

enum class Wait { Ready, TimedOut, Failed };
Wait wait_readable(const Socket& s, int timeout_ms);
Wait wait_writable(const Socket& s, int timeout_ms);

// Socket options; false when the system refused.
bool set_no_delay(const Socket& s);
bool set_non_blocking(const Socket& s, bool non_blocking);
bool set_receive_timeout(const Socket& s, int timeout_ms);  // 0: none
bool set_broadcast(const Socket& s);

// One send or receive; the count, or -1 with last_error() set. Sends never
// raise SIGPIPE, and interrupted calls are retried.
long send_some(const Socket& s, const void* data, size_t size);
long receive_some(const Socket& s, void* data, size_t size);

// UDP: a socket (with address reuse when asked), bind, datagrams.
Socket udp_socket(bool reuse_address);
bool bind_to(const Socket& s, uint32_t address, uint16_t port);
long send_to(const Socket& s, const void* data, size_t size, uint32_t address, uint16_t port);
long receive_from(const Socket& s, void* data, size_t size, uint32_t* from_address);

// One IPv4 address of a network interface.
struct InterfaceAddress {
    std::string name;
    uint32_t address = 0;
    uint32_t prefix_length = 0;
    bool up = false;
    bool loopback = false;
};
std::vector<InterfaceAddress> ipv4_interfaces();

// The computer's name; empty when the system has none to give.
std::string host_name();

}  // namespace platform::net
