#include "platform/SharedLibrary.h"

#include <openssl/opensslv.h>

#include <dlfcn.h>

namespace qorv {

// The soname below names the ABI of the headers the callers compile against.
static_assert(OPENSSL_VERSION_MAJOR == 3, "libcrypto is opened as libcrypto.so.3");

void* TSharedLibrary::Handle() {
    // RTLD_LOCAL: the symbols stay out of the global namespace, so they can never stand in for anything that is
    // linked or loaded later. RTLD_NOW: a library missing a dependency fails here rather than in a call.
    std::call_once(opened_, [this] { handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
    return handle_;
}

bool TSharedLibrary::Loaded() {
    return Handle() != nullptr;
}

void* TSharedLibrary::Symbol(const char* name) {
    void* handle = Handle();
    // A lookup through the handle also searches the libraries this one depends on.
    return handle ? ::dlsym(handle, name) : nullptr;
}

TSharedLibrary& GioLibrary() {
    static TSharedLibrary library("libgio-2.0.so.0");
    return library;
}

TSharedLibrary& CryptoLibrary() {
    static TSharedLibrary library("libcrypto.so.3");
    return library;
}

TSharedLibrary& CurlLibrary() {
    // The soname has stayed the same since libcurl 7.16, so any build of it keeps the ABI of the headers.
    static TSharedLibrary library("libcurl.so.4");
    return library;
}

TSharedLibrary& ZipLibrary() {
    // libzip 1.x has kept this soname and the functions the readers call since 1.0.
    static TSharedLibrary library("libzip.so.4");
    return library;
}

} // namespace qorv
