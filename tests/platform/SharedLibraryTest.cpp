/*
 * Tests loading shared libraries and finding functions in them. CryptoLibrary and GioLibrary give
 * TSharedLibrary objects, and QORV_LIBRARY_FUNCTION looks a function up by name and gives a
 * pointer callable with the header's signature. A missing library or function gives null rather
 * than raising.
 */
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <openssl/evp.h>

#include <string>

using namespace qorv;

TEST(SharedLibrary, CryptoFunctionsWorkThroughTheLoadedLibrary) {
    TSharedLibrary& crypto = CryptoLibrary();
    ASSERT_TRUE(crypto.Loaded());
    const auto newContext = QORV_LIBRARY_FUNCTION(crypto, EVP_MD_CTX_new);
    const auto freeContext = QORV_LIBRARY_FUNCTION(crypto, EVP_MD_CTX_free);
    const auto md5 = QORV_LIBRARY_FUNCTION(crypto, EVP_md5);
    const auto init = QORV_LIBRARY_FUNCTION(crypto, EVP_DigestInit_ex);
    const auto update = QORV_LIBRARY_FUNCTION(crypto, EVP_DigestUpdate);
    const auto final = QORV_LIBRARY_FUNCTION(crypto, EVP_DigestFinal_ex);
    // Every pointer is checked before any call, since calling a null one would crash the test.
    ASSERT_TRUE(newContext && freeContext && md5 && init && update && final);

    EVP_MD_CTX* context = newContext();
    ASSERT_NE(context, nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // md5() gives the digest type; the null third argument leaves the choice of implementation to
    // the library.
    EXPECT_EQ(init(context, md5(), nullptr), 1);
    EXPECT_EQ(update(context, "abc", 3), 1);
    EXPECT_EQ(final(context, digest, &length), 1);
    freeContext(context);
    // An MD5 digest is 16 bytes; its first and last are compared with the known digest of "abc".
    ASSERT_EQ(length, 16u);
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
}

// The GObject and GLib functions come from the libraries GIO depends on, found through GIO's own handle.
TEST(SharedLibrary, GioHandleFindsTheFunctionsOfItsDependencies) {
    TSharedLibrary& gio = GioLibrary();
    ASSERT_TRUE(gio.Loaded());
    for (const char* name : {"g_content_type_guess", "g_file_trash", "g_object_unref", "g_free", "g_error_matches"})
        EXPECT_NE(gio.Symbol(name), nullptr) << name;

    const auto quark = QORV_LIBRARY_FUNCTION(gio, g_io_error_quark);
    const auto quarkText = QORV_LIBRARY_FUNCTION(gio, g_quark_to_string);
    ASSERT_TRUE(quark && quarkText);
    // g_io_error_quark registers that name and g_quark_to_string gives it back.
    EXPECT_EQ(std::string(quarkText(quark())), "g-io-error-quark");
}

TEST(SharedLibrary, AbsentLibraryOrFunctionGivesNull) {
    TSharedLibrary absent("libqorv-absent.so.0");
    EXPECT_FALSE(absent.Loaded());
    EXPECT_EQ(absent.Symbol("g_free"), nullptr);
    EXPECT_EQ(QORV_LIBRARY_FUNCTION(absent, g_free), nullptr);
    // Lookups on an absent library never make it load.
    EXPECT_FALSE(absent.Loaded()) << "asked again";

    EXPECT_EQ(CryptoLibrary().Symbol("qorv_no_such_function"), nullptr);
    // An empty name gives null too.
    EXPECT_EQ(CryptoLibrary().Get<void()>(""), nullptr);
}
