// The program's requests to web servers in its own terms: forms of name=value lines, plain downloads, and
// the addresses of the maker's web service (the setting "webservice.host").
#pragma once

#include <string>
#include <vector>

namespace qorv {

// POST of `fields` (name=value lines; each value URL-encoded, the names as they are, joined by "&") to url.
// The answer's body, or an empty text when the request failed. Raises only for a url that does not begin with
// "https://" (std::runtime_error "URL must start with https://").
std::string PostFormFields(const std::string& url, const std::vector<std::string>& fields);
// GET of url; an empty text when the request failed. Never raises.
std::string DownloadText(const std::string& url);
// "https://" + the setting "webservice.host" + path; empty when the setting is empty (no service is used).
std::string WebServiceUrl(const std::string& path);

} // namespace qorv
