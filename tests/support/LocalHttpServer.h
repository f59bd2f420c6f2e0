#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP/1.0 server on 127.0.0.1 and a free port, for tests of the product's web
// requests. Each route answers with a fixed status and body, or misbehaves on purpose
// (never answers, or streams an endless body). Every request line is recorded.
// Stops (and closes every connection) when destroyed.
class LocalHttpServer
{
public:
    enum class Behaviour
    {
        respond,      // status line, Content-Length, body
        stall,        // accept, read the request, never answer
        endlessBody,  // 200 without a length, then bytes until the client goes away
    };

    struct Route
    {
        int status = 200;
        std::string body;
        Behaviour behaviour = Behaviour::respond;
    };

    LocalHttpServer();
    ~LocalHttpServer();

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void setRoute(const std::string& path, Route route);
    int port() const { return boundPort; }
    std::string baseUrl() const;  // "http://127.0.0.1:<port>/"
    // Request targets as sent ("/path?query"), in arrival order.
    std::vector<std::string> requests() const;

    // A port on 127.0.0.1 that nothing listens on (bound, then closed).
    static int closedPort();

private:
    void serve();
    void handle(int client);

    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> running { true };
    mutable std::mutex lock;
    std::map<std::string, Route> routes;
    std::vector<std::string> seen;
    std::vector<std::thread> workers;
    std::thread acceptor;
};
