#include "support/LocalHttpsServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace qorv::test {

namespace {

// Deleter that calls the OpenSSL free function given as the template argument, so each unique_ptr
// frees its object with the matching function.
template <auto Free> struct TFreeWith {
    template <class T> void operator()(T* p) const { Free(p); }
};

using TKey = std::unique_ptr<EVP_PKEY, TFreeWith<EVP_PKEY_free>>;
using TCertificate = std::unique_ptr<X509, TFreeWith<X509_free>>;

// Every setup step goes through this, so any failing OpenSSL or socket call makes the constructor
// throw.
void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("local HTTPS server: ") + what);
}

void AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension && X509_add_ext(certificate, extension, -1) == 1, "certificate extension");
    X509_EXTENSION_free(extension);
}

// A certificate for 127.0.0.1 that signs itself, valid from an hour ago for a day.
TCertificate MakeCertificate(EVP_PKEY* key) {
    TCertificate certificate(X509_new());
    X509* c = certificate.get();
    // Version value 2 is X.509 v3, which extensions need; the notBefore an hour back tolerates
    // clock skew.
    Require(c && X509_set_version(c, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(c), 1) == 1 &&
                X509_gmtime_adj(X509_getm_notBefore(c), -3600) && X509_gmtime_adj(X509_getm_notAfter(c), 86400) &&
                X509_set_pubkey(c, key) == 1,
            "certificate");
    X509_NAME* name = X509_get_subject_name(c);
    // Issuer is set to the subject name, making the certificate self-issued.
    Require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                       -1, -1, 0) == 1 &&
                X509_set_issuer_name(c, name) == 1,
            "certificate name");
    // The IP entry lets a client that checks the host against subjectAltName accept 127.0.0.1.
    AddExtension(c, NID_subject_alt_name, "IP:127.0.0.1");
    AddExtension(c, NID_basic_constraints, "critical,CA:TRUE");
    Require(X509_sign(c, key, EVP_sha256()) > 0, "certificate signature");
    return certificate;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// For example, "  a b \t" gives "a b"; a text of only blanks and tabs gives "".
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// '+' becomes a space, "%41" becomes 'A', and a '%' not followed by two hex digits (say "%zz") is
// kept as it stands.
std::string FormDecode(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

struct TLocalHttpsServer::TTls {
    TKey Key;
    TCertificate Certificate;
    std::unique_ptr<SSL_CTX, TFreeWith<SSL_CTX_free>> Context;
};

// Until SetHandler or SetAnswer is called, the default handler answers 200 with an empty body.
TLocalHttpsServer::TLocalHttpsServer()
    : handler_([](const TRecordedRequest&) { return TCannedAnswer{}; }), tls_(std::make_unique<TTls>()) {
    tls_->Key.reset(EVP_EC_gen("P-256"));
    Require(tls_->Key != nullptr, "key");
    tls_->Certificate = MakeCertificate(tls_->Key.get());
    certificatePath_ = folder_ / "server.pem";
    FILE* file = std::fopen(certificatePath_.c_str(), "w");
    Require(file != nullptr, "certificate file");
    const bool written = PEM_write_X509(file, tls_->Certificate.get()) == 1;
    // The file is closed even when the write failed, and both outcomes are checked.
    Require(std::fclose(file) == 0 && written, "certificate file");

    tls_->Context.reset(SSL_CTX_new(TLS_server_method()));
    Require(tls_->Context && SSL_CTX_use_certificate(tls_->Context.get(), tls_->Certificate.get()) == 1 &&
                SSL_CTX_use_PrivateKey(tls_->Context.get(), tls_->Key.get()) == 1,
            "TLS context");

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Require(listener_ >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel choose a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    Require(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(listener_, 16) == 0 &&
                ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
            "listen");
    port_ = ntohs(address.sin_port);
    // The thread is started last, so Serve only sees a listening socket, a known port and a ready
    // TLS context.
    thread_ = std::thread([this] { Serve(); });
}

TLocalHttpsServer::~TLocalHttpsServer() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    // Wakes a ServeConnection that is waiting out an answer's Delay, so it returns without
    // sending; Serve itself sees stopping_ within one 50 ms poll.
    stopped_.notify_all();
    // Joined before the listener is closed, so the thread never polls a closed descriptor.
    thread_.join();
    ::close(listener_);
}

std::string TLocalHttpsServer::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string TLocalHttpsServer::Url(const std::string& path) const {
    return "https://" + HostAndPort() + path;
}

// Returns a copy, so the test can inspect it while the thread keeps appending.
std::vector<TRecordedRequest> TLocalHttpsServer::Requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

void TLocalHttpsServer::SetHandler(THandler handler) {
    std::lock_guard guard(lock_);
    handler_ = std::move(handler);
}

void TLocalHttpsServer::SetAnswer(TCannedAnswer answer) {
    SetHandler([answer](const TRecordedRequest&) { return answer; });
}

void TLocalHttpsServer::Serve() {
    // A client that hangs up early must not end the test process with SIGPIPE; blocked here, the signal
    // stays with this thread and the write fails instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stopping_) return;
        }
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms timeout caps how long a stop request goes unnoticed.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // A client that stops sending makes SSL_read fail after 5 s instead of blocking the thread
        // for good.
        timeval limit{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        // The next accept waits until this connection is finished.
        ServeConnection(connection);
        ::close(connection);
    }
}

void TLocalHttpsServer::ServeConnection(int connection) {
    const std::unique_ptr<SSL, TFreeWith<SSL_free>> tls(SSL_new(tls_->Context.get()));
    SSL* ssl = tls.get();
    if (!ssl || SSL_set_fd(ssl, connection) != 1 || SSL_accept(ssl) != 1) {
        // Clears the error queue so stale OpenSSL errors do not carry over to the next connection
        // on this thread.
        ERR_clear_error();
        return;
    }
    std::string received;
    char buffer[16384];
    std::size_t headerEnd = std::string::npos;
    // Reads until a blank line ends the head; once 64 KiB have arrived without one, the connection
    // is dropped unrecorded.
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos && received.size() < 65536) {
        const int count = SSL_read(ssl, buffer, sizeof buffer);
        if (count <= 0) return;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    if (headerEnd == std::string::npos) return;

    TRecordedRequest request;
    const std::string head = received.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t firstBlank = requestLine.find(' ');
    // For "GET /a?b=1 HTTP/1.1", Method is "GET" and Target is "/a?b=1".
    const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    request.Method = requestLine.substr(0, firstBlank);
    request.Target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    // Each line after the request line with a colon becomes a header with a lower-cased name and a
    // trimmed value; a repeated name keeps its last value.
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) request.Headers[Lower(line.substr(0, colon))] = Trimmed(line.substr(colon + 1));
    }
    // Bytes already read past the blank line are the start of the body.
    request.Body = received.substr(headerEnd + 4);
    const auto announced = request.Headers.find("content-length");
    const std::size_t bodyLength = announced == request.Headers.end() ? 0 : std::stoul(announced->second);
    // A request with no Content-Length has an empty body; a client that closes before the
    // announced length is neither recorded nor answered.
    while (request.Body.size() < bodyLength) {
        const int count = SSL_read(ssl, buffer, sizeof buffer);
        if (count <= 0) return;
        request.Body.append(buffer, static_cast<std::size_t>(count));
    }
    THandler handler;
    {
        std::lock_guard guard(lock_);
        requests_.push_back(request);
        handler = handler_;
    }

    // The handler runs without holding lock_, so a handler that calls Requests or SetHandler does
    // not deadlock.
    const TCannedAnswer answer = handler(request);
    {
        std::unique_lock guard(lock_);
        // A true result means the server is stopping, so nothing is sent; with a zero Delay the
        // predicate is checked once and the answer goes out immediately.
        if (stopped_.wait_for(guard, answer.Delay, [this] { return stopping_; })) return;
    }
    // Any status below 400 gets the reason " OK" (302 gives "HTTP/1.1 302 OK"); "Connection:
    // close" matches the one request served per connection.
    std::string response = "HTTP/1.1 " + std::to_string(answer.Status) + (answer.Status < 400 ? " OK" : " Error") +
                           "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (answer.AnnounceLength) response += "Content-Length: " + std::to_string(answer.Body.size()) + "\r\n";
    for (const std::string& header : answer.Headers)
        response += header + "\r\n";
    response += "\r\n" + answer.Body;
    // The TLS shutdown is only sent after a successful write.
    if (SSL_write(ssl, response.data(), static_cast<int>(response.size())) > 0) SSL_shutdown(ssl);
    ERR_clear_error();
}

// "a=1&b=x+y" gives {a: "1", b: "x y"}; a pair without '=' maps to ""; a trailing '&' adds the key
// "" with the value ""; an empty body gives an empty map; a repeated key keeps its last value.
std::map<std::string, std::string> DecodeFormFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        fields[FormDecode(pair.substr(0, equals))] =
            equals == std::string::npos ? std::string() : FormDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

} // namespace qorv::test
