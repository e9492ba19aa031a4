// A small HTTP server on 127.0.0.1 inside the test process: fixed pages by
// path, and a count of the requests each path has had.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class PageServer {
public:
    PageServer();
    ~PageServer();

    // A page for path; "{count}" in its body becomes the number of times
    // the path has been asked for, this time included.
    void Add(const std::string& path, const std::string& html);
    // A page whose answer is held back for delayMs after its request.
    void AddSlow(const std::string& path, const std::string& html, DWORD delayMs);
    // A page sent in two parts: head at once, tail delayMs later.
    void AddStreamed(const std::string& path, const std::string& head, DWORD delayMs, const std::string& tail);
    // An answer "302 Found" that sends the browser on to location.
    void AddRedirect(const std::string& path, const std::string& location);
    // A file to save as fileName ("Content-Disposition: attachment"); one
    // cut short claims more bytes than it sends before it hangs up.
    void AddDownload(const std::string& path, const std::string& fileName, const std::string& body,
                     bool cutShort = false);
    bool Start();
    std::string Address(const std::string& path) const;
    int Requests(const std::string& path);
    // The query texts (after "?") that requests for path have carried, in
    // order of arrival; how pages report back to the test.
    std::vector<std::string> Queries(const std::string& path);

private:
    static DWORD WINAPI AcceptMain(void* self);
    static DWORD WINAPI ServeMain(void* context);
    void Serve(SOCKET connection);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    HANDLE acceptor_ = nullptr;
    std::mutex lock_;
    std::map<std::string, std::string> pages_;
    std::map<std::string, int> requests_;
    std::map<std::string, std::vector<std::string>> queries_;
    std::map<std::string, DWORD> delays_;
    std::map<std::string, std::string> redirects_;
    struct Streamed {
        std::string head;
        DWORD delayMs;
        std::string tail;
    };
    std::map<std::string, Streamed> streamed_;
    // Set when the server goes: a streamed answer still held back ends then.
    HANDLE stopping_ = nullptr;
    LONG streaming_ = 0;
    std::map<std::string, std::string> downloadNames_;
    std::map<std::string, bool> cutShort_;
};

// A port nothing listens on on 127.0.0.1: bound, read, and given back.
int ClosedPort();
