// Checksums of a file's content or of bytes in memory through libcrypto, opened on first use.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

enum class TDigestAlgorithm { MD5, SHA1 };

// The digest of a regular file's content in hexadecimal; empty when it cannot be opened or read, or when
// libcrypto is missing, so that a failure is never mistaken for the checksum of empty data. unreadable, when
// given, gets the system's error number of a file that could not be opened or read (EINVAL for one that is not
// a regular file), else 0.
std::string FileDigestHex(const std::string& path, TDigestAlgorithm algorithm, bool upperCase,
                          int* unreadable = nullptr);
// The digest of bytes in memory in hexadecimal; empty when libcrypto is missing.
std::string DigestHex(std::string_view bytes, TDigestAlgorithm algorithm, bool upperCase);

} // namespace qorv
