#include "platform/WebRequests.h"

#include "support/LocalHttpsServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace qorv {
namespace {

using test::TCannedAnswer;
using test::TLocalHttpsServer;
using test::TRecordedRequest;

// The user agent every call passes; tests check that it arrives unchanged in the recorded
// "user-agent" header.
constexpr std::string_view kAgent = "Qorv test agent";

// A socket on a free local port; connections wait unanswered when it listens, and are refused when it does
// not or once it is closed.
struct TLocalSocket {
    // Descriptor is initialised by its member initializer before this body runs, so it can be
    // checked here. Port 0 in the zeroed address lets the system pick a free loopback port, and
    // getsockname reads the chosen port back.
    explicit TLocalSocket(bool listening) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Descriptor < 0 || ::bind(Descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            (listening && ::listen(Descriptor, 4) != 0) ||
            ::getsockname(Descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no local socket");
        HostAndPort = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    // Closing frees the port, so later connections to HostAndPort are refused.
    ~TLocalSocket() { ::close(Descriptor); }
    TLocalSocket(const TLocalSocket&) = delete;
    TLocalSocket& operator=(const TLocalSocket&) = delete;

    // SOCK_NONBLOCK makes accept() on this socket return at once with -1 when nobody has
    // connected, instead of blocking the test.
    const int Descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    std::string HostAndPort;
};

// A local server whose answers the test sets, trusted by the client for the test's length.
class WebRequestsTest : public testing::Test {
protected:
    void SetUp() override {
        server_.SetAnswer({200, "answer"});
        TWinDownloadFile::SetTrustedCertificates(server_.CertificatePath());
    }
    // Passing {} to SetTrustedCertificates and a default TWebLimits to SetLimits keeps one test's
    // trust or limits from reaching the next test.
    void TearDown() override {
        TWinDownloadFile::SetTrustedCertificates({});
        TWinDownloadFile::SetLimits({});
    }

    TLocalHttpsServer server_;
};

TEST_F(WebRequestsTest, PostSendsTheFormAndReturnsTheBody) {
    // The body is already form-encoded, and the test expects it to arrive byte for byte with no
    // re-encoding.
    const std::string body = "population=4999&xy=48.8584%2C2.2945";
    EXPECT_EQ(TWinDownloadFile::PostForm(server_.Url("/geo?v=2"), body, kAgent), "answer");

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const TRecordedRequest& request = requests[0];
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Target, "/geo?v=2");
    EXPECT_EQ(request.Body, body);
    EXPECT_EQ(request.Headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Headers.at("user-agent"), kAgent);
    EXPECT_EQ(request.Headers.count("expect"), 0u) << "no wait for 100 Continue";
}

// Url("") gives the bare host and port, and the client must still send the request target "/".
TEST_F(WebRequestsTest, PostToTheHostAlonePostsToTheRoot) {
    TWinDownloadFile::PostForm(server_.Url(""), "a=1", kAgent);
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].Target, "/");
}

// Unlike Download, PostForm hands back the body of a 500 answer rather than an empty string.
TEST_F(WebRequestsTest, PostReturnsTheBodyOfAnErrorStatus) {
    server_.SetAnswer({500, "server trouble"});
    EXPECT_EQ(TWinDownloadFile::PostForm(server_.Url("/geo"), "a=1", kAgent), "server trouble");
}

TEST_F(WebRequestsTest, PostRefusesEveryAddressButHttps) {
    // The scheme check is exact and case-sensitive: upper or mixed case, a leading blank, plain
    // http, ftp and the empty string all throw the same message before any connection is made.
    for (const std::string& url : {"HTTPS://" + server_.HostAndPort() + "/geo", "http://" + server_.HostAndPort(),
                                   std::string("Https://example.org"), std::string(" https://example.org"),
                                   std::string("ftp://example.org"), std::string()}) {
        SCOPED_TRACE(url);
        try {
            TWinDownloadFile::PostForm(url, "a=1", kAgent);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "URL must start with https://");
        }
    }
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(WebRequestsTest, DownloadReturnsTheBodyAndNothingForAnErrorStatus) {
    EXPECT_EQ(TWinDownloadFile::Download(server_.Url("/version.txt"), kAgent), "answer");
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].Method, "GET");
    EXPECT_EQ(server_.Requests()[0].Headers.at("user-agent"), kAgent);

    server_.SetAnswer({404, "not here"});
    // A 404 gives an empty string even though the server sent a body.
    EXPECT_EQ(TWinDownloadFile::Download(server_.Url("/version.txt"), kAgent), "");
}

// A redirect is followed to http or https only, and a form only to https.
TEST_F(WebRequestsTest, RedirectsStayWithinTheAllowedSchemes) {
    // A plain listener that never answers; it only shows whether anybody connected.
    const TLocalSocket plain(true);
    const std::string plainUrl = "http://" + plain.HostAndPort + "/moved";
    TWebLimits limits;
    // Should the plain address be asked after all; the allowed requests must fit in it on a busy machine too.
    limits.TotalTimeOut = std::chrono::seconds(20);
    TWinDownloadFile::SetLimits(limits);

    server_.SetHandler([this, plainUrl](const TRecordedRequest& request) {
        const auto movedTo = [](const std::string& target) {
            // A 302 with an empty body and a Location header naming the target.
            return TCannedAnswer{302, "", {}, true, {"Location: " + target}};
        };
        if (request.Target == "/to-https") return movedTo(server_.Url("/moved"));
        if (request.Target == "/to-http") return movedTo(plainUrl);
        if (request.Target == "/to-file") return movedTo("file:///etc/hostname");
        return TCannedAnswer{200, "moved here"};
    });
    // https to https is followed, a redirect to file: is not, and a POST redirected to plain http
    // is dropped.
    EXPECT_EQ(TWinDownloadFile::Download(server_.Url("/to-https"), kAgent), "moved here");
    EXPECT_EQ(TWinDownloadFile::Download(server_.Url("/to-file"), kAgent), "");
    EXPECT_EQ(TWinDownloadFile::PostForm(server_.Url("/to-http"), "a=1", kAgent), "");
    // The listener never answers, so a connection from a followed redirect would still be waiting
    // in its backlog. A non-blocking accept() returning -1 shows that nothing connected.
    const int visitor = ::accept(plain.Descriptor, nullptr, nullptr);
    EXPECT_LT(visitor, 0) << "the form went to the plain address";
    if (visitor >= 0) ::close(visitor);
}

// Without the server's certificate among the trusted ones the TLS handshake fails, and nothing is answered.
TEST_F(WebRequestsTest, UntrustedCertificateGivesNothing) {
    // With no trusted certificates, the server's certificate fails verification.
    TWinDownloadFile::SetTrustedCertificates({});
    EXPECT_EQ(TWinDownloadFile::PostForm(server_.Url("/geo"), "a=1", kAgent), "");
    EXPECT_EQ(TWinDownloadFile::Download(server_.Url("/geo"), kAgent), "");
    EXPECT_TRUE(server_.Requests().empty()) << "no request went over the refused connection";
}

TEST_F(WebRequestsTest, UnreachableAddressOrOtherSchemeGivesNothing) {
    // A port that was free a moment ago: nothing listens there.
    const std::string closed = TLocalSocket(false).HostAndPort;

    EXPECT_EQ(TWinDownloadFile::Download("https://" + closed + "/", kAgent), "");
    EXPECT_EQ(TWinDownloadFile::Download("http://" + closed + "/", kAgent), "");
    EXPECT_EQ(TWinDownloadFile::PostForm("https://" + closed + "/geo", "a=1", kAgent), "");
    EXPECT_EQ(TWinDownloadFile::Download("file:///etc/hostname", kAgent), "") << "only http and https";
    // An empty URL and a file: URL give an empty string from Download, rather than the exception
    // PostForm throws.
    EXPECT_EQ(TWinDownloadFile::Download("", kAgent), "");
}

// With a cap of 1000 bytes, an answer of exactly 1000 bytes passes and one of 1001 gives an empty
// string. Both hold whether or not the length is announced, so the cap is enforced while reading
// as well as up front.
TEST_F(WebRequestsTest, AnswerOverTheCapGivesNothing) {
    TWebLimits limits;
    limits.MaxResponseBytes = 1000;
    TWinDownloadFile::SetLimits(limits);
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "length not announced");
        TCannedAnswer answer{200, std::string(1000, 'a'), {}, announced};
        server_.SetAnswer(answer);
        EXPECT_EQ(TWinDownloadFile::PostForm(server_.Url("/geo"), "a=1", kAgent), answer.Body);
        answer.Body += 'b';
        server_.SetAnswer(answer);
        EXPECT_EQ(TWinDownloadFile::PostForm(server_.Url("/geo"), "a=1", kAgent), "");
        // Download keeps the same cap as PostForm.
        EXPECT_EQ(TWinDownloadFile::Download(server_.Url("/"), kAgent), "");
    }
}

TEST_F(WebRequestsTest, SlowAnswerGivesNothing) {
    TWebLimits limits;
    // 300 ms against an answer held back for a minute, so the total time-out must end the call.
    limits.TotalTimeOut = std::chrono::milliseconds(300);
    TWinDownloadFile::SetLimits(limits);
    // The server holds the answer back until it stops at the end of the test.
    server_.SetAnswer({200, "late", std::chrono::minutes(1)});
    EXPECT_EQ(TWinDownloadFile::PostForm(server_.Url("/geo"), "a=1", kAgent), "");
}

} // namespace
} // namespace qorv
