#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::net {
namespace {

sockaddr_in to_sockaddr(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

bool set_int_option(const Socket& s, int level, int name, int value) {
    return setsockopt(s.fd(), level, name, &value, sizeof(value)) == 0;
}

// poll on one descriptor, retried on EINTR with the time that is left.
Wait wait_for(const Socket& s, short events, int timeout_ms) {
    if (!s.valid()) {
        return Wait::Failed;
    }
    const uint64_t deadline = monotonic_ms() + uint64_t(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        pollfd p{s.fd(), events, 0};
        const uint64_t now = monotonic_ms();
        const int left = now >= deadline ? 0 : int(deadline - now);
        const int r = poll(&p, 1, left);
        if (r > 0) {
            return Wait::Ready;
        }
        if (r == 0) {
            return Wait::TimedOut;
        }
        if (errno != EINTR) {
            return Wait::Failed;
        }
    }
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void Socket::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t monotonic_ms() {
    return monotonic_ns() / 1000000ull;
}

int last_error() {
    return errno;
}

bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

Socket tcp_listen(uint32_t address, uint16_t port, int backlog, int* error) {
    Socket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valid()) {
        *error = errno;
        return s;
    }
    set_int_option(s, SOL_SOCKET, SO_REUSEADDR, 1);
    const sockaddr_in sa = to_sockaddr(address, port);
    if (bind(s.fd(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0 || listen(s.fd(), backlog) != 0) {
        *error = errno;
        s.close();
    }
    return s;
}

uint16_t local_port(const Socket& s) {
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (getsockname(s.fd(), reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        return 0;
    }
    return ntohs(sa.sin_port);
}

Socket tcp_accept(const Socket& listener) {
    for (;;) {
        const int fd = accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR) {
            return Socket(fd);
        }
    }
}

std::vector<Endpoint> resolve_tcp(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    std::vector<Endpoint> out;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) {
        return out;
    }
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* sa = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            out.push_back({ntohl(sa->sin_addr.s_addr), ntohs(sa->sin_port)});
        }
    }
    freeaddrinfo(list);
    return out;
}

Socket tcp_connect_start(const Endpoint& to) {
    Socket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.valid()) {
        return s;
    }
    const sockaddr_in sa = to_sockaddr(to.address, to.port);
    int r;
    do {
        r = connect(s.fd(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
    } while (r != 0 && errno == EINTR);
    // An interrupted or pending connect goes on in the background.
    if (r != 0 && errno != EINPROGRESS && errno != EINTR && errno != EALREADY) {
        s.close();
    }
    return s;
}

bool connect_result(const Socket& s) {
    int error = 0;
    socklen_t len = sizeof(error);
    return getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

Wait wait_readable(const Socket& s, int timeout_ms) {
    return wait_for(s, POLLIN, timeout_ms);
}

Wait wait_writable(const Socket& s, int timeout_ms) {
    return wait_for(s, POLLOUT, timeout_ms);
}

bool set_no_delay(const Socket& s) {
    return set_int_option(s, IPPROTO_TCP, TCP_NODELAY, 1);
}

bool set_non_blocking(const Socket& s, bool non_blocking) {
    const int flags = fcntl(s.fd(), F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    const int wanted = non_blocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(s.fd(), F_SETFL, wanted) == 0;
}

bool set_receive_timeout(const Socket& s, int timeout_ms) {
    timeval tv{};
    if (timeout_ms > 0) {
        tv.tv_sec = timeout_ms / 1000;
        tv.tv_usec = (timeout_ms % 1000) * 1000;
    }
    return setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0;
}

bool set_broadcast(const Socket& s) {
    return set_int_option(s, SOL_SOCKET, SO_BROADCAST, 1);
}

long send_some(const Socket& s, const void* data, size_t size) {
    for (;;) {
        const ssize_t r = send(s.fd(), data, size, MSG_NOSIGNAL);
        if (r >= 0 || errno != EINTR) {
            return long(r);
        }
    }
}

long receive_some(const Socket& s, void* data, size_t size) {
    for (;;) {
        const ssize_t r = recv(s.fd(), data, size, 0);
        if (r >= 0 || errno != EINTR) {
            return long(r);
        }
    }
}

Socket udp_socket(bool reuse_address) {
    Socket s(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (s.valid() && reuse_address) {
        set_int_option(s, SOL_SOCKET, SO_REUSEADDR, 1);
    }
    return s;
}

bool bind_to(const Socket& s, uint32_t address, uint16_t port) {
    const sockaddr_in sa = to_sockaddr(address, port);
    return bind(s.fd(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0;
}

long send_to(const Socket& s, const void* data, size_t size, uint32_t address, uint16_t port) {
    const sockaddr_in sa = to_sockaddr(address, port);
    for (;;) {
        const ssize_t r =
            sendto(s.fd(), data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
        if (r >= 0 || errno != EINTR) {
            return long(r);
        }
    }
}

long receive_from(const Socket& s, void* data, size_t size, uint32_t* from_address) {
    for (;;) {
        sockaddr_in sa{};
        socklen_t len = sizeof(sa);
        const ssize_t r = recvfrom(s.fd(), data, size, 0, reinterpret_cast<sockaddr*>(&sa), &len);
        if (r >= 0) {
            *from_address = ntohl(sa.sin_addr.s_addr);
            return long(r);
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

std::vector<InterfaceAddress> ipv4_interfaces() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return out;
    }
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        InterfaceAddress entry;
        entry.name = a->ifa_name != nullptr ? a->ifa_name : "";
        entry.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (a->ifa_netmask != nullptr) {
            const uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
            entry.prefix_length = uint32_t(__builtin_popcount(mask));
        }
        entry.up = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0;
        entry.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        out.push_back(std::move(entry));
    }
    freeifaddrs(list);
    return out;
}

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace platform::net
