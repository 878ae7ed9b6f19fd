#include "platform/WebRequests.h"

#include "platform/SharedLibrary.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace qorv {

namespace {

struct TCurlFunctions {
    decltype(&curl_global_init) GlobalInit;
    decltype(&curl_easy_init) Init;
    decltype(&curl_easy_setopt) SetOption;
    decltype(&curl_easy_perform) Perform;
    decltype(&curl_easy_cleanup) Cleanup;
    decltype(&curl_slist_append) ListAppend;
    decltype(&curl_slist_free_all) ListFree;
};

// libcurl's functions, looked up and globally initialised once; null when libcurl, any of them, or its
// initialisation is missing.
const TCurlFunctions* CurlFunctions() {
    static const TCurlFunctions functions{QORV_LIBRARY_FUNCTION(CurlLibrary(), curl_global_init),
                                          QORV_LIBRARY_FUNCTION(CurlLibrary(), curl_easy_init),
                                          QORV_LIBRARY_FUNCTION(CurlLibrary(), curl_easy_setopt),
                                          QORV_LIBRARY_FUNCTION(CurlLibrary(), curl_easy_perform),
                                          QORV_LIBRARY_FUNCTION(CurlLibrary(), curl_easy_cleanup),
                                          QORV_LIBRARY_FUNCTION(CurlLibrary(), curl_slist_append),
                                          QORV_LIBRARY_FUNCTION(CurlLibrary(), curl_slist_free_all)};
    // The global initialisation is not thread-safe in every libcurl build; a function-local static runs it
    // exactly once whichever thread asks first.
    static const bool usable = functions.GlobalInit && functions.Init && functions.SetOption && functions.Perform &&
                               functions.Cleanup && functions.ListAppend && functions.ListFree &&
                               functions.GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return usable ? &functions : nullptr;
}

struct TSettings {
    std::mutex Lock;
    std::string TrustedCertificates;
    TWebLimits Limits;
};

TSettings& Settings() {
    static TSettings settings;
    return settings;
}

// The answer as it arrives, refused once it grows past the cap.
struct TAnswer {
    std::string Body;
    std::size_t MaxBytes = 0;
};

std::size_t AppendToAnswer(char* bytes, std::size_t size, std::size_t count, void* target) {
    auto& answer = *static_cast<TAnswer*>(target);
    const std::size_t length = size * count;
    // A return short of length makes libcurl end the transfer as failed.
    if (length > answer.MaxBytes - answer.Body.size()) return 0;
    answer.Body.append(bytes, length);
    return length;
}

enum class TMethod { Get, PostForm };

std::string Request(TMethod method, const std::string& url, const std::string& body, std::string_view userAgent) {
    const TCurlFunctions* curl = CurlFunctions();
    if (!curl) return {};
    std::string trusted;
    TWebLimits limits;
    {
        TSettings& settings = Settings();
        std::lock_guard lock(settings.Lock);
        trusted = settings.TrustedCertificates;
        limits = settings.Limits;
    }
    const std::unique_ptr<CURL, decltype(curl->Cleanup)> handle(curl->Init(), curl->Cleanup);
    if (!handle) return {};
    CURL* h = handle.get();
    const std::string agent(userAgent);
    TAnswer answer;
    answer.MaxBytes = limits.MaxResponseBytes;
    // The form is only ever sent over TLS, a redirect included.
    const char* protocols = method == TMethod::PostForm ? "https" : "http,https";
    // Every option is checked: a libcurl that does not know one of the protocol or TLS limits must not send
    // the request without it.
    bool ok =
        curl->SetOption(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        // Signals would reach whichever thread runs the request; time-outs work without them.
        curl->SetOption(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.ConnectTimeOut.count())) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.TotalTimeOut.count())) == CURLE_OK &&
        // An announced size over the cap fails before the body is read.
        curl->SetOption(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxResponseBytes)) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_WRITEFUNCTION, &AppendToAnswer) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_WRITEDATA, &answer) == CURLE_OK &&
        curl->SetOption(h, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK;
    if (ok && !trusted.empty()) ok = curl->SetOption(h, CURLOPT_CAINFO, trusted.c_str()) == CURLE_OK;
    // An error page is no download (the update check would read it as a version); the form's caller reads the
    // service's error pages itself.
    if (ok && method == TMethod::Get) ok = curl->SetOption(h, CURLOPT_FAILONERROR, 1L) == CURLE_OK;

    std::unique_ptr<curl_slist, decltype(curl->ListFree)> headers(nullptr, curl->ListFree);
    if (ok && method == TMethod::PostForm) {
        headers.reset(curl->ListAppend(nullptr, "Content-Type: application/x-www-form-urlencoded"));
        // libcurl would otherwise wait up to a second for a "100 Continue" that many servers never send before
        // a body above 1 KiB (70 positions already make one). A failed append leaves the list as it was.
        if (headers && !curl->ListAppend(headers.get(), "Expect:")) headers.reset();
        ok = headers && curl->SetOption(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
             curl->SetOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
             curl->SetOption(h, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    }
    if (!ok || curl->Perform(h) != CURLE_OK) return {};
    return std::move(answer.Body);
}

} // namespace

std::string TWinDownloadFile::Download(const std::string& url, std::string_view userAgent) {
    return Request(TMethod::Get, url, {}, userAgent);
}

std::string TWinDownloadFile::PostForm(const std::string& url, const std::string& body, std::string_view userAgent) {
    if (!url.starts_with("https://")) throw std::runtime_error("URL must start with https://");
    return Request(TMethod::PostForm, url, body, userAgent);
}

void TWinDownloadFile::SetTrustedCertificates(const std::string& path) {
    TSettings& settings = Settings();
    std::lock_guard lock(settings.Lock);
    settings.TrustedCertificates = path;
}

void TWinDownloadFile::SetLimits(const TWebLimits& limits) {
    TSettings& settings = Settings();
    std::lock_guard lock(settings.Lock);
    settings.Limits = limits;
}

} // namespace qorv
