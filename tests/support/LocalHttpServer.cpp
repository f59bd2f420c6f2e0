/*
 * Runs a small HTTP/1.0 server on the loopback address for tests. The constructor binds a
 * listening socket to a port the kernel picks and starts an acceptor thread. That thread polls in
 * 50 ms slices so it notices when `running` is cleared, and it hands each accepted connection to a
 * worker thread of its own. Each worker reads the request head, records the target and picks a
 * route by path, then answers as that route's behaviour says. The mutex guards `routes` and
 * `seen`, which the test thread and the workers share. The destructor stops the threads, then
 * closes the listener.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace
{
int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // SO_REUSEADDR lets the bind succeed while earlier connections on the address are still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for any free ephemeral port.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0)
    {
        ::close(fd);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// send may write only part of the data, so this loops until every byte is out. MSG_NOSIGNAL makes
// a peer that has gone away return an error instead of raising SIGPIPE in the test program.
// Returns false on an error or a zero-byte send.
bool sendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        const auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Covers only the statuses the routes use. Any other status still gets a well-formed status line,
// with the phrase "Status".
const char* reason(int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer()
{
    // The listener must exist before the acceptor thread starts, because `serve` reads it straight
    // away.
    listener = listenOnLoopback(boundPort);
    acceptor = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    running = false;
    // The acceptor is the only thread that appends to `workers`. Joining it first means the vector
    // no longer changes while the workers are joined.
    acceptor.join();
    for (auto& worker : workers)
        worker.join();
    ::close(listener);
}

void LocalHttpServer::setRoute(const std::string& path, Route route)
{
    const std::lock_guard<std::mutex> guard(lock);
    routes[path] = std::move(route);
}

std::string LocalHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(boundPort) + "/";
}

std::vector<std::string> LocalHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return seen;
}

// Binds a free port and closes it at once, so connecting to that port is refused.
int LocalHttpServer::closedPort()
{
    int port = 0;
    ::close(listenOnLoopback(port));
    return port;
}

void LocalHttpServer::serve()
{
    while (running)
    {
        pollfd p { listener, POLLIN, 0 };
        // The 50 ms timeout lets the loop re-check `running`. A timeout or a poll error just loops
        // again.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        // A failed accept is ignored and the loop goes on.
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            workers.emplace_back([this, client] { handle(client); });
    }
}

void LocalHttpServer::handle(int client)
{
    std::string request;
    char buffer[2048];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads until the blank line that ends the headers, until the peer closes, until the server
    // stops or until 5 seconds pass. Any request body is not read.
    while (running && request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        pollfd p { client, POLLIN, 0 };
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const auto n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
    }

    // "GET /path?query HTTP/1.1"
    const auto firstSpace = request.find(' ');
    const auto secondSpace = request.find(' ', firstSpace + 1);
    // "GET /a?b=1 HTTP/1.1" gives target "/a?b=1" and path "/a". A request without two spaces
    // gives an empty target, which is still recorded.
    std::string target = firstSpace == std::string::npos || secondSpace == std::string::npos
                             ? std::string()
                             : request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string path = target.substr(0, target.find('?'));

    // Paths without a route get a 404 with a short body.
    Route route { 404, "not found", Behaviour::respond };
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The target is recorded before any answer, so stalled requests show up in `requests()`
        // too.
        seen.push_back(target);
        if (auto found = routes.find(path); found != routes.end())
            route = found->second;
    }

    switch (route.behaviour)
    {
        case Behaviour::respond:
            // The body is sent after an exact Content-Length, and Connection: close ends the
            // exchange.
            sendAll(client, "HTTP/1.0 " + std::to_string(route.status) + " " + reason(route.status)
                                + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                + std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n" + route.body);
            break;
        case Behaviour::stall:
            // Keeps the connection open without answering until the destructor clears `running`.
            while (running)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;
        case Behaviour::endlessBody:
        {
            // No Content-Length is sent. 1 KiB chunks follow until a send fails, because the
            // client closed, or until the server stops.
            bool ok = sendAll(client, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
            const std::string chunk(1024, '9');
            while (ok && running)
                ok = sendAll(client, chunk);
            break;
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}
