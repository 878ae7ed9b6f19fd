/*
 * Tests of the web service calls against a local HTTPS server that the download code is told to
 * trust: form posts, text downloads, and the URL built from the host setting. The fixture's server
 * answers each GET with "4.20" and any other method with "[]". Afterwards it clears the trust and
 * restores the configuration defaults.
 */
#include "core/WebService.h"

#include "core/Config.h"
#include "core/DataPaths.h"
#include "platform/WebRequests.h"

#include "support/LocalHttpsServer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qorv {
namespace {

using test::TCannedAnswer;
using test::TLocalHttpsServer;
using test::TRecordedRequest;

class WebServiceTest : public testing::Test {
protected:
    void SetUp() override {
        server_.SetHandler([](const TRecordedRequest& request) {
            // Answering by method alone lets each test tell which kind of request reached the
            // server just from the body returned.
            return TCannedAnswer{200, request.Method == "GET" ? "4.20" : "[]"};
        });
        TWinDownloadFile::SetTrustedCertificates(server_.CertificatePath());
    }
    void TearDown() override {
        TWinDownloadFile::SetTrustedCertificates({});
        // Restoring the defaults undoes the WebServiceHost set in ServiceUrlNeedsTheHostSetting,
        // so later tests again see no service.
        Config().SetDefaults();
    }

    TLocalHttpsServer server_;
};

TEST_F(WebServiceTest, FormFieldsAreJoinedWithTheirValuesEncoded) {
    EXPECT_EQ(PostFormFields(server_.Url("/geo"),
                             {"population=4999", "xy=48.8584,2.2945;-33.8568,151.2153", "q=a b&c=é", "empty=", "a b="}),
              "[]");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const TRecordedRequest& request = requests[0];
    // Only the values are encoded, and only up to the first "=" is the name.
    EXPECT_EQ(request.Body, "population=4999&xy=48.8584%2C2.2945%3B-33.8568%2C151.2153&q=a+b%26c%3D%C3%A9&empty=&a b=");
    EXPECT_EQ(request.Headers.at("user-agent"), ProductTitle);
    // The same server reached over plain http must make the call throw std::runtime_error rather
    // than return a body.
    EXPECT_THROW(PostFormFields("http://" + server_.HostAndPort() + "/geo", {"a=1"}), std::runtime_error);
}

TEST_F(WebServiceTest, DownloadTextReturnsTheBody) {
    EXPECT_EQ(DownloadText(server_.Url("/version")), "4.20");
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].Headers.at("user-agent"), ProductTitle);
}

TEST_F(WebServiceTest, ServiceUrlNeedsTheHostSetting) {
    EXPECT_EQ(WebServiceUrl("/geo"), "") << "no service by default";
    Config().WebServiceHost = "geo.example.org:8443";
    EXPECT_EQ(WebServiceUrl("/geo"), "https://geo.example.org:8443/geo");
}

} // namespace
} // namespace qorv
