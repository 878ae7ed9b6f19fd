// Shared libraries that only a few rare paths need (GIO for file-type names and the trash, libcrypto for
// checksums, libcurl for web requests, libzip for office documents and e-books), opened the first time one of their functions is asked for instead of by the
// loader at start-up. Callers include the libraries' headers for types and macros, but every call goes through a
// pointer from here, so nothing binds to them at link time.
#pragma once

#include <mutex>

namespace qorv {

class TSharedLibrary {
public:
    // Nothing is opened yet. `soname` must outlive the object (a string literal).
    explicit TSharedLibrary(const char* soname) : soname_(soname) {}
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Opens the library on the first call from any thread; false when it cannot be opened.
    bool Loaded();
    // The address of `name` in the library or in the libraries it depends on; null when either is absent.
    void* Symbol(const char* name);
    template <typename Function> Function* Get(const char* name) { return reinterpret_cast<Function*>(Symbol(name)); }

private:
    void* Handle();

    const char* soname_;
    std::once_flag opened_;
    // Never closed: GLib keeps types and threads alive and OpenSSL keeps exit handlers, which must not
    // outlive their code.
    void* handle_ = nullptr;
};

// GIO, with the GObject and GLib functions it depends on.
TSharedLibrary& GioLibrary();
// OpenSSL's libcrypto.
TSharedLibrary& CryptoLibrary();
// libcurl built with OpenSSL.
TSharedLibrary& CurlLibrary();
// libzip, which brings libcrypto and libbz2 with it.
TSharedLibrary& ZipLibrary();

} // namespace qorv

// The function `name` from `library`, typed by its declaration in the library's header, so that the name looked
// up and the type called can never disagree. Null when the library or the function is absent.
#define QORV_LIBRARY_FUNCTION(library, name) ((library).Get<decltype(name)>(#name))
