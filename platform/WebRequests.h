// The program's two ways of talking to a web server, over libcurl (opened on first use): fetching a resource
// as text, and posting a form over TLS and reading the answer. Answers are kept in memory and bounded.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace qorv {

// The bounds every request is held to.
struct TWebLimits {
    std::chrono::milliseconds ConnectTimeOut{10'000};
    // The whole request, connection and answer included.
    std::chrono::milliseconds TotalTimeOut{30'000};
    // A larger answer is a failed request.
    std::size_t MaxResponseBytes = 4 * 1024 * 1024;
};

class TWinDownloadFile {
public:
    TWinDownloadFile() = delete;

    // GET over http or https, following redirects between those two. The body as it came (bytes unconverted);
    // an empty text on any failure, an HTTP error status included. Never raises.
    static std::string Download(const std::string& url, std::string_view userAgent);
    // POST of `body` (form-encoded by the caller) with "Content-Type: application/x-www-form-urlencoded".
    // Raises std::runtime_error "URL must start with https://" unless url begins with exactly that; otherwise
    // never raises. The answer's body whatever its HTTP status (a server's error page comes back like any other
    // answer); an empty text when the request fails.
    static std::string PostForm(const std::string& url, const std::string& body, std::string_view userAgent);

    // The file of certificates trusted for TLS in place of the system's store (empty: the system's store).
    // Process-wide; for tests and private services whose certificate is not signed by a public authority.
    static void SetTrustedCertificates(const std::string& path);
    // Process-wide; tests shorten them, and put back the defaults with SetLimits({}).
    static void SetLimits(const TWebLimits& limits);
};

} // namespace qorv
