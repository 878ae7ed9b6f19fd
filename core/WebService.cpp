/*
 * Turns form lines and paths into request bodies and service addresses, and passes them with
 * ProductTitle to TWinDownloadFile.
 */
#include "core/WebService.h"

#include "base/TextEdits.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "platform/WebRequests.h"

namespace qorv {

std::string PostFormFields(const std::string& url, const std::vector<std::string>& fields) {
    std::string body;
    for (const std::string& field : fields) {
        if (!body.empty()) body += '&';
        // Only the first "=" splits, so {"q=a b=c", "x"} gives "q=a+b%3Dc&x=".
        const std::size_t equals = field.find('=');
        // A line without "=" is a name with an empty value.
        body += field.substr(0, equals);
        body += '=';
        if (equals != std::string::npos) body += UrlEncode(std::string_view(field).substr(equals + 1));
    }
    return TWinDownloadFile::PostForm(url, body, ProductTitle);
}

std::string DownloadText(const std::string& url) {
    return TWinDownloadFile::Download(url, ProductTitle);
}

std::string WebServiceUrl(const std::string& path) {
    const std::string& host = Config().WebServiceHost;
    // Host and path are joined as they stand, so any "/" between them must come from path.
    return host.empty() ? std::string() : "https://" + host + path;
}

} // namespace qorv
