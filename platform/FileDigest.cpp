/*
 * Computes MD5 or SHA-1 digests of a file or of bytes through libcrypto functions taken from
 * CryptoLibrary() and kept once found. Each digest is one TDigestRun: a context is made and
 * initialised, fed by Update calls, then finished into hexadecimal. A single flag, cleared by any
 * failing step, makes the result empty rather than a wrong checksum. Without the complete set of
 * functions, both entry points return empty.
 */
#include "platform/FileDigest.h"

#include "platform/FileDescriptor.h"
#include "platform/SharedLibrary.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace qorv {

namespace {

std::string HexText(const unsigned char* bytes, unsigned int length, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first: byte 0xA7 gives "a7", or "A7" in upper case.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

struct TDigestFunctions {
    decltype(&EVP_MD_CTX_new) NewContext;
    decltype(&EVP_MD_CTX_free) FreeContext;
    decltype(&EVP_DigestInit_ex) Init;
    decltype(&EVP_DigestUpdate) Update;
    decltype(&EVP_DigestFinal_ex) Final;
    decltype(&EVP_md5) MD5;
    decltype(&EVP_sha1) SHA1;
};

// libcrypto's digest functions, looked up once; null when libcrypto or any of them is missing.
const TDigestFunctions* DigestFunctions() {
    static const TDigestFunctions functions{QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_MD_CTX_new),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_MD_CTX_free),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_DigestInit_ex),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_DigestUpdate),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_DigestFinal_ex),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_md5),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_sha1)};
    // One missing function makes the whole table unusable; this check runs once, as the lookup
    // does.
    static const bool complete = functions.NewContext && functions.FreeContext && functions.Init && functions.Update &&
                                 functions.Final && functions.MD5 && functions.SHA1;
    return complete ? &functions : nullptr;
}

// One digest computation: the context is freed on every path out.
class TDigestRun {
public:
    TDigestRun(const TDigestFunctions& crypto, TDigestAlgorithm algorithm)
        : crypto_(crypto), context_(crypto.NewContext(), crypto.FreeContext) {
        // Any algorithm other than MD5 is SHA-1.
        const EVP_MD* digestType = algorithm == TDigestAlgorithm::MD5 ? crypto.MD5() : crypto.SHA1();
        ok_ = context_ && crypto.Init(context_.get(), digestType, nullptr) == 1;
    }

    void Update(const void* bytes, std::size_t count) {
        // Once a step has failed, later updates do nothing. Empty input is skipped, so no bytes
        // still give the digest of empty data.
        if (ok_ && count > 0) ok_ = crypto_.Update(context_.get(), bytes, count) == 1;
    }

    // The digest in hexadecimal; empty when any step failed.
    std::string Finish(bool upperCase) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // length comes back as 16 for MD5 and 20 for SHA-1, so the text has 32 or 40 characters.
        if (!ok_ || crypto_.Final(context_.get(), digest, &length) != 1) return {};
        return HexText(digest, length, upperCase);
    }

private:
    const TDigestFunctions& crypto_;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
    bool ok_ = false;
};

} // namespace

std::string FileDigestHex(const std::string& path, TDigestAlgorithm algorithm, bool upperCase, int* unreadable) {
    if (unreadable) *unreadable = 0;
    const TDigestFunctions* crypto = DigestFunctions();
    if (!crypto) return {};
    // Cleared so that a refusal that sets no errno, such as a file that is not regular, is
    // reported as EINVAL rather than as a stale number.
    errno = 0;
    const TFileDescriptor file = OpenRegularFileForReading(path);
    if (!file.Valid()) {
        if (unreadable) *unreadable = errno != 0 ? errno : EINVAL;
        return {};
    }

    TDigestRun run(*crypto, algorithm);
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        // Reads to the end in 64 KiB steps; an interrupted read is retried, and any other failure
        // drops the partial digest.
        const ssize_t count = read(file.Get(), buffer.data(), buffer.size());
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            if (unreadable) *unreadable = errno;
            return {};
        }
        run.Update(buffer.data(), static_cast<std::size_t>(count));
    }
    return run.Finish(upperCase);
}

std::string DigestHex(std::string_view bytes, TDigestAlgorithm algorithm, bool upperCase) {
    const TDigestFunctions* crypto = DigestFunctions();
    if (!crypto) return {};
    TDigestRun run(*crypto, algorithm);
    run.Update(bytes.data(), bytes.size());
    return run.Finish(upperCase);
}

} // namespace qorv
