/*
 * Answers HTTP requests from tables that a test fills beforehand. The Add calls store pages,
 * redirects, delays and streamed answers by path, under lock_, because connection threads read the
 * same maps. Start opens the listener and a thread running AcceptMain, which hands each accepted
 * socket to a thread of its own; there Serve reads the request head and picks the answer. Address
 * gives a usable port once Start has succeeded. The destructor closes the listener, then uses
 * stopping_ and streaming_ to let held streamed answers finish early.
 */
#include "tests/engine/support/page_server.h"

#include <vector>

namespace {

// CreateThread passes a single pointer, so the server and the socket travel together; ServeMain
// deletes this once the connection is closed.
struct Connection {
    PageServer* server;
    SOCKET socket;
};

void SendAll(SOCKET socket, const std::string& bytes)
{
    // send may take fewer bytes than offered: if 4 of 10 go out, the next call offers the
    // remaining 6 from offset 4. A failed send ends the loop without telling the caller.
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        int count = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0)
            return;
        sent += static_cast<std::size_t>(count);
    }
}

}  // namespace

PageServer::PageServer()
{
    WSADATA winsock;
    // Winsock has to be running before Start or ClosedPort can create a socket.
    WSAStartup(MAKEWORD(2, 2), &winsock);
    // Manual reset: once set it stays set, so one SetEvent releases all streamed answers that are
    // waiting, and later ones too.
    stopping_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

PageServer::~PageServer()
{
    // The acceptor and connection threads end with the test process.
    if (listener_ != INVALID_SOCKET)
        closesocket(listener_);
    // A connection held back in the middle of its answer would outlive the
    // test, which a process ending then does not survive under Wine.
    SetEvent(stopping_);
    // The exchange of 0 for 0 reads the counter atomically without changing it. The wait is
    // bounded at 200 rounds of 10 ms, about two seconds.
    for (int wait = 0; wait < 200 && InterlockedCompareExchange(&streaming_, 0, 0) != 0; ++wait)
        Sleep(10);
}

void PageServer::Add(const std::string& path, const std::string& html)
{
    std::lock_guard<std::mutex> hold(lock_);
    pages_[path] = html;
}

bool PageServer::Start()
{
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the choice back below, in
    // network byte order.
    address.sin_port = 0;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0)
        return false;
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, when the socket already listens and port_ is known, since the new thread uses
    // listener_ at once.
    acceptor_ = CreateThread(nullptr, 0, AcceptMain, this, 0, nullptr);
    return acceptor_ != nullptr;
}

void PageServer::AddRedirect(const std::string& path, const std::string& location)
{
    std::lock_guard<std::mutex> hold(lock_);
    redirects_[path] = location;
}

void PageServer::AddStreamed(const std::string& path, const std::string& head, DWORD delayMs,
                             const std::string& tail)
{
    std::lock_guard<std::mutex> hold(lock_);
    streamed_[path] = {head, delayMs, tail};
}

void PageServer::AddDownload(const std::string& path, const std::string& fileName, const std::string& body,
                             bool cutShort)
{
    // Add locks lock_ itself and std::mutex is not recursive, so this call has to come before the
    // lock is taken here.
    Add(path, body);
    std::lock_guard<std::mutex> hold(lock_);
    downloadNames_[path] = fileName;
    // Stored even when false, so adding the same path again can undo an earlier cut.
    cutShort_[path] = cutShort;
}

void PageServer::AddSlow(const std::string& path, const std::string& html, DWORD delayMs)
{
    Add(path, html);
    std::lock_guard<std::mutex> hold(lock_);
    delays_[path] = delayMs;
}

std::string PageServer::Address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int PageServer::Requests(const std::string& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    // The key is the path as requested, query included, so "/a?x=1" is counted apart from "/a". A
    // path not asked for yet gives 0.
    return requests_[path];
}

std::vector<std::string> PageServer::Queries(const std::string& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    return queries_[path];
}

DWORD WINAPI PageServer::AcceptMain(void* self)
{
    auto* server = static_cast<PageServer*>(self);
    for (;;) {
        // Blocks until a browser connects; closing listener_ in the destructor makes it fail,
        // which ends this thread.
        SOCKET connection = accept(server->listener_, nullptr, nullptr);
        if (connection == INVALID_SOCKET)
            return 0;
        HANDLE thread = CreateThread(nullptr, 0, ServeMain, new Connection{server, connection}, 0, nullptr);
        // Closing the handle does not stop the thread; nobody waits on it.
        if (thread != nullptr)
            CloseHandle(thread);
    }
}

DWORD WINAPI PageServer::ServeMain(void* context)
{
    auto* connection = static_cast<Connection*>(context);
    // Serve returns from several places, so the socket is closed here, after whichever one it
    // took.
    connection->server->Serve(connection->socket);
    closesocket(connection->socket);
    delete connection;
    return 0;
}

// One request a connection, answered and closed.
void PageServer::Serve(SOCKET connection)
{
    // In milliseconds: a client that connects and then stays silent for ten seconds makes recv
    // fail, and the thread ends.
    DWORD timeout = 10000;
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string request;
    std::vector<char> chunk(4096);
    // The blank line ends the request head. The search covers all the text so far, so a blank line
    // split between two reads is still found.
    while (request.find("\r\n\r\n") == std::string::npos) {
        int count = recv(connection, chunk.data(), static_cast<int>(chunk.size()), 0);
        if (count <= 0)
            return;
        request.append(chunk.data(), static_cast<std::size_t>(count));
    }
    // In "GET /a?x=1 HTTP/1.1" the path starts at 4 and the next space is at 10, which leaves the
    // six characters "/a?x=1".
    std::size_t pathStart = request.find(' ') + 1;
    std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

    std::string status = "200 OK";
    std::string type = "text/html; charset=utf-8";
    std::size_t claimed = 0;   // more than the body: the answer is cut short
    std::string body;
    int count = 0;
    DWORD delay = 0;
    {
        // The lock is let go before the sleep, so a slow page does not hold up other connections.
        std::lock_guard<std::mutex> hold(lock_);
        count = ++requests_[path];   // counted on arrival, before any delay
        std::size_t question = path.find('?');
        if (question != std::string::npos)
            queries_[path.substr(0, question)].push_back(path.substr(question + 1));
        auto slow = delays_.find(path);
        if (slow != delays_.end())
            delay = slow->second;
    }
    if (delay > 0)
        Sleep(delay);
    Streamed streamed = {};
    bool isStreamed = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = streamed_.find(path);
        if (found != streamed_.end()) {
            // A copy, so that sending and waiting below happen without the lock.
            streamed = found->second;
            isStreamed = true;
        }
    }
    if (isStreamed) {
        // No length: the answer ends where the connection does.
        SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                            "Cache-Control: no-store\r\nConnection: close\r\n\r\n" + streamed.head);
        InterlockedIncrement(&streaming_);
        // A timeout means the delay ran its full length. If stopping_ is set first, the tail is
        // dropped and the connection ends.
        if (WaitForSingleObject(stopping_, streamed.delayMs) == WAIT_TIMEOUT)
            SendAll(connection, streamed.tail);
        shutdown(connection, SD_SEND);
        InterlockedDecrement(&streaming_);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto page = pages_.find(path);
        auto redirect = redirects_.find(path);
        if (redirect != redirects_.end()) {
            // The Location header rides along in the status text, after its line break. A redirect
            // wins over a page at the same path.
            status = "302 Found\r\nLocation: " + redirect->second;
        } else if (page == pages_.end()) {
            status = "404 Not Found";
            body = "<title>Not found</title>";
        } else {
            body = page->second;
            // The first mark is replaced, and 7 is its length; further marks stay as they are.
            std::size_t mark = body.find("{count}");
            if (mark != std::string::npos)
                body.replace(mark, 7, std::to_string(count));
        }
        auto download = downloadNames_.find(path);
        if (download != downloadNames_.end() && page != pages_.end()) {
            type = "application/octet-stream\r\nContent-Disposition: attachment; filename=\"" + download->second + "\"";
            if (cutShort_[path])
                claimed = body.size() + 100000;
        }
    }
    SendAll(connection, "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n"
                        "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                            std::to_string(claimed > body.size() ? claimed : body.size()) + "\r\n\r\n" + body);
    shutdown(connection, SD_SEND);
}

// Bound, read, and given back.
int ClosedPort()
{
    // Needs Winsock started, which the PageServer constructor does.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket was bound but never listened, so the port is free again from here on, and another
    // program could take it later.
    closesocket(probe);
    return ntohs(address.sin_port);
}
