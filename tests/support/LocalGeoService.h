// A local HTTPS server standing in for the place-name service for one test: "webservice.host" names it, its
// certificate is trusted and the failure count starts from 0; the settings go back to their defaults after.
#pragma once

#include "core/Config.h"
#include "core/GpsCacher.h"
#include "platform/WebRequests.h"

#include "support/LocalHttpsServer.h"

namespace qorv::test {

class TLocalGeoService : public TLocalHttpsServer {
public:
    TLocalGeoService() {
        Config().SetDefaults();
        Config().WebServiceHost = HostAndPort();
        TWinDownloadFile::SetTrustedCertificates(CertificatePath());
        ResetGeoFailureCountForTests();
    }
    ~TLocalGeoService() {
        Config().SetDefaults();
        TWinDownloadFile::SetTrustedCertificates({});
        ResetGeoFailureCountForTests();
    }
};

} // namespace qorv::test
