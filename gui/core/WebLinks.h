// Addresses of the pages of the maker's web site that the desktop program opens in the browser: the site
// itself, the forum, the download page and the user guide. The site's host is the setting
// "webservice.host"; without one the program has no site and opens nothing.
#pragma once

#include <QString>

namespace qorv {

// The address of `path` on the site at `host` ("host" or "host:port"): "/" put in front when missing, then
// "/lang/<language>" in front when `language` is not empty, then the tracking query appended when the path
// holds no "?". Empty when `host` is empty.
QString BuildWebPageUrl(const QString& host, const QString& language, QString path);

// BuildWebPageUrl for the configured host and the current language (none for the default language).
QString WebPageUrl(const QString& path);

} // namespace qorv
