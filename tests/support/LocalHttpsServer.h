// An HTTPS server on 127.0.0.1 for the tests of web requests: a self-signed certificate made at start, a free
// port, one connection at a time, every request recorded, and each answer chosen by the test.
#pragma once

#include "support/TempDir.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorv::test {

struct TRecordedRequest {
    std::string Method;
    std::string Target;                         // path and query as sent
    std::map<std::string, std::string> Headers; // names in lower case
    std::string Body;
};

struct TCannedAnswer {
    int Status = 200;
    std::string Body;
    // Held back this long (or until the server stops) before anything is sent.
    std::chrono::milliseconds Delay{0};
    // Without a Content-Length the body ends where the connection closes.
    bool AnnounceLength = true;
    // Further header lines ("Location: ..."), without their line ends.
    std::vector<std::string> Headers = {};
};

class TLocalHttpsServer {
public:
    using THandler = std::function<TCannedAnswer(const TRecordedRequest&)>;

    // Until a handler is set, every request is answered 200 with an empty body.
    TLocalHttpsServer();
    ~TLocalHttpsServer();
    TLocalHttpsServer(const TLocalHttpsServer&) = delete;
    TLocalHttpsServer& operator=(const TLocalHttpsServer&) = delete;

    // "127.0.0.1:<port>", the host part of its addresses.
    std::string HostAndPort() const;
    // "https://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    // The certificate in PEM form, to be trusted by the client.
    const std::string& CertificatePath() const { return certificatePath_; }
    std::vector<TRecordedRequest> Requests() const;
    // The answers to the requests that come after the call.
    void SetHandler(THandler handler);
    void SetAnswer(TCannedAnswer answer);

private:
    struct TTls;

    void Serve();
    void ServeConnection(int connection);

    THandler handler_;
    TempDir folder_;
    std::string certificatePath_;
    std::unique_ptr<TTls> tls_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<TRecordedRequest> requests_;
    std::thread thread_;
};

// The fields of an application/x-www-form-urlencoded body, decoded.
std::map<std::string, std::string> DecodeFormFields(const std::string& body);

} // namespace qorv::test
